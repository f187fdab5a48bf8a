// BRISTAN: the librarian only. No editor and no audition are linked; its
// first menu item has no label and only paints the screen again.
#include "editions/editions.h"

const edition bristan_edition = {
    "BRISTAN",
    {
        "         \xDB\xDB\xDB\xDB\xDB\xDB   \xDB\xDB\xDB\xDB\xDB\xDB    \xDB\xDB\xDB\xDB\xDB    "
        "\xDB\xDB\xDB\xDB\xDB   \xDB\xDB\xDB\xDB\xDB\xDB\xDB    \xDB\xDB\xDB    \xDB     \xDB\r\n",
        "         \xDB     \xDB  \xDB     \xDB     \xDB     \xDB     \xDB     \xDB      \xDB   "
        "\xDB   \xDB\xDB    \xDB\r\n",
        "         \xDB     \xDB  \xDB     \xDB     \xDB     \xDB           \xDB     \xDB     \xDB  "
        "\xDB \xDB   \xDB\r\n",
        "         \xDB\xDB\xDB\xDB\xDB\xDB   \xDB\xDB\xDB\xDB\xDB\xDB      \xDB      "
        "\xDB\xDB\xDB\xDB\xDB      \xDB     \xDB\xDB\xDB\xDB\xDB\xDB\xDB  \xDB  \xDB  \xDB\r\n",
        "         \xDB     \xDB  \xDB   \xDB       \xDB           \xDB     \xDB     \xDB     \xDB  "
        "\xDB   \xDB \xDB\r\n",
        "         \xDB     \xDB  \xDB    \xDB      \xDB     \xDB     \xDB     \xDB     \xDB     "
        "\xDB  \xDB    \xDB\xDB\r\n",
        "         \xDB\xDB\xDB\xDB\xDB\xDB   \xDB     \xDB   \xDB\xDB\xDB\xDB\xDB    "
        "\xDB\xDB\xDB\xDB\xDB      \xDB     \xDB     \xDB  \xDB     \xDB\r\n",
    },
    "     LIBRARIAN FOR ORMELAND 1000/1000+/1200 SERIES EXPANDERS AND KEYBOARDS\r\n",
    "     ",
    "bristanm.scr",
    "        ",
    "        ",
    nullptr,
    nullptr,
    {"bristanu.scr", "bristanp.scr", false, nullptr, nullptr},
};
