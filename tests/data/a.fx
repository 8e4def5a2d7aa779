// A plain effect of the nearest-first container.
string ContainerName = "ascsort";

technique Plain
{
    pass P0
    {
        Lighting = false;
    }
}
