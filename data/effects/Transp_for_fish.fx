// Fish and animals: the skinning program (rigid meshes follow palette entry 0), unlit,
// texture times vertex colour, blended over what is behind, far ones drawn first.
string ContainerName = "descsort";
matrix worldview00;
matrix worldview01;
matrix worldview02;
matrix worldview03;
matrix worldview04;
matrix worldview05;
matrix worldview06;
matrix worldview07;
matrix worldview08;
matrix worldview09;
matrix worldview10;
matrix worldview11;
matrix worldview12;
matrix worldview13;
matrix worldview14;
matrix worldview15;
matrix worldview16;
matrix worldview17;
matrix worldview18;
matrix worldview19;
matrix worldview20;
matrix projection;
texture quenlor_texchannel0;

technique Skinned
{
    pass P0
    {
        VertexShader = SkinIndexed4;
        Lighting = false;
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        Texture[0] = <quenlor_texchannel0>;
        MinFilter[0] = Linear;
        MagFilter[0] = Linear;
        MipFilter[0] = None;
        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = Modulate;
        AlphaArg1[0] = Texture;
        AlphaArg2[0] = Diffuse;
        ColorOp[1] = Disable;
        AlphaOp[1] = Disable;
    }
}
