// Opaque meshes: unlit, texture times vertex colour, depth tested and written, no blending,
// near ones drawn first.
string ContainerName = "ascsort";
texture quenlor_texchannel0;

technique Opaque
{
    pass P0
    {
        Lighting = false;
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        Texture[0] = <quenlor_texchannel0>;
        MinFilter[0] = Linear;
        MagFilter[0] = Linear;
        MipFilter[0] = None;
        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = SelectArg2;
        AlphaArg2[0] = Diffuse;
        ColorOp[1] = Disable;
        AlphaOp[1] = Disable;
    }
}
