#include "app/shell.h"

int main(int, char** argv) {
    (void)argv;
    return 0;
}
