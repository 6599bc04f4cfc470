/*
 * Calls StartupHeap::reserve first, then returns ReaderStartup::run's result as the exit code.
 */
#include "app/ReaderStartup.h"
#include "app/StartupHeap.h"

int main(int argc, char **argv)
{
    StartupHeap::reserve();
    return ReaderStartup::run(argc, argv);
}
