#include "app/ReaderStartup.h"

int main(int argc, char **argv)
{
    return ReaderStartup::run(argc, argv);
}
