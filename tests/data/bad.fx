// A pass with a state that does not exist.
technique Broken
{
    pass P0
    {
        Lightnin = false;
    }
}
