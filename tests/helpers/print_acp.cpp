// Prints the system's ANSI code page (GetACP) as a number: how a script checks which
// code page the programs it starts run in.
#include <windows.h>

#include <cstdio>

int main() {
    std::printf("%u\n", GetACP());
    return 0;
}
