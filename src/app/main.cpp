#include "app/ReaderStartup.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char **argv)
{
#ifdef __GLIBC__
    // Page images and MuPDF's buffers are made on render threads and freed
    // elsewhere: kept in malloc's arenas, the room they leave stays with the
    // process for good. Mapped on their own, they go back to the system.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
#endif
    return ReaderStartup::run(argc, argv);
}
