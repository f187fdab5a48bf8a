// answer_key.
#include "objects/answer_key.h"

#include <cctype>

#include "shell/input.h"

int answer_key() {
    int k = wait_key();
    // Codes outside toupper's 0 to 255 range pass through unchanged.
    return k >= 0 && k < 256 ? std::toupper(k) : k;
}
