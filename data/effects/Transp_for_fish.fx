// Skinned fish: the built-in indexed skinning program, lit by the vertex colour, fogged with
// the level's fog colour, alpha-blended and drawn back to front after the opaque objects.
matrix Projection;
matrix WorldView00;
matrix WorldView01;
matrix WorldView02;
matrix WorldView03;
matrix WorldView04;
matrix WorldView05;
matrix WorldView06;
matrix WorldView07;
matrix WorldView08;
matrix WorldView09;
matrix WorldView10;
matrix WorldView11;
matrix WorldView12;
matrix WorldView13;
matrix WorldView14;
matrix WorldView15;
matrix WorldView16;
matrix WorldView17;
matrix WorldView18;
matrix WorldView19;
matrix WorldView20;
texture quenlor_texchannel0;
string ContainerName = "descsort";
dword ContainerPriority = 300;

technique SkinnedFogged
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
        AlphaTestEnable = true;
        AlphaRef = 8;
        AlphaFunc = Greater;
        FogEnable = true;
        FogVertexMode = Linear;
        FogStart = 200.0;
        FogEnd = 3000.0;
        Texture[0] = <quenlor_texchannel0>;
        MinFilter[0] = Linear;
        MagFilter[0] = Linear;
        MipFilter[0] = Point;
        AddressU[0] = Wrap;
        AddressV[0] = Wrap;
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
