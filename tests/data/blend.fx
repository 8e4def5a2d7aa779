// Texture channel 0 blended over the target with the texture factor's alpha.
texture quenlor_texchannel0;

technique Blend
{
    pass P0
    {
        Lighting = false;
        CullMode = None;
        ZEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        TextureFactor = 0x80FFFFFF;
        Texture[0] = <quenlor_texchannel0>;
        ColorOp[0] = SelectArg1;
        ColorArg1[0] = Texture;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = TFactor;
        ColorOp[1] = Disable;
        AlphaOp[1] = Disable;
    }
}
