#include <cstdio>

int main() {
    std::printf("quarn %s: a presentation engine for an illustrated historical reference title.\n", QUARN_VERSION);
    std::printf("The engine cannot show a title yet.\n");
    return 0;
}
