// Names a container no render queue has.
string ContainerName = "nowhere";

technique Plain
{
    pass P0
    {
        Lighting = false;
    }
}
