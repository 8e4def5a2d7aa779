// Sprites and sprite sheets: unlit, texture times vertex colour, alpha scaled by the texture
// factor (the sprite's alpha), blended over what is behind. Drawn in submission order.
string ContainerName = "nosort";
texture quenlor_texchannel0;

technique Sprite
{
    pass P0
    {
        Lighting = false;
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        Texture[0] = <quenlor_texchannel0>;
        MinFilter[0] = Point;
        MagFilter[0] = Point;
        MipFilter[0] = None;
        AddressU[0] = Clamp;
        AddressV[0] = Clamp;
        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = Modulate;
        AlphaArg1[0] = Texture;
        AlphaArg2[0] = Diffuse;
        ColorOp[1] = SelectArg1;
        ColorArg1[1] = Current;
        AlphaOp[1] = Modulate;
        AlphaArg1[1] = Current;
        AlphaArg2[1] = TFactor;
        ColorOp[2] = Disable;
        AlphaOp[2] = Disable;
    }
}
