#pragma once

// Resident memory of this process, read from /proc/self/status (Linux).
class ProcessMemory
{
public:
    static long residentKb();     // VmRSS
    static long peakResidentKb(); // VmHWM

private:
    static long statusFieldKb(const char *field);
};
