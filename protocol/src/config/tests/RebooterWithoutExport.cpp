// A reboot module that lacks its export, as a damaged or foreign file in the
// program folder would: the download must go through and say so.

extern "C" __attribute__((visibility("default"))) int RebootTargetMissing()
{
    return 0;
}
