// TAVRO: the librarian and editor.
#include "editions/editions.h"
#include "editor/audition.h"

// The editor joins the record when its entry point lands; until then action 0
// only paints the screen again.
const edition tavro_edition = {
    "TAVRO",
    {
        "                  \xDB\xDB\xDB\xDB\xDB\xDB\xDB    \xDB\xDB\xDB    \xDB     \xDB  "
        "\xDB\xDB\xDB\xDB\xDB\xDB    \xDB\xDB\xDB\xDB\xDB\r\n",
        "                     \xDB      \xDB   \xDB   \xDB     \xDB  \xDB     \xDB  \xDB     "
        "\xDB\r\n",
        "                     \xDB     \xDB     \xDB  \xDB     \xDB  \xDB     \xDB  \xDB     "
        "\xDB\r\n",
        "                     \xDB     \xDB\xDB\xDB\xDB\xDB\xDB\xDB   \xDB   \xDB   "
        "\xDB\xDB\xDB\xDB\xDB\xDB   \xDB     \xDB\r\n",
        "                     \xDB     \xDB     \xDB   \xDB   \xDB   \xDB   \xDB    \xDB     "
        "\xDB\r\n",
        "                     \xDB     \xDB     \xDB    \xDB \xDB    \xDB    \xDB   \xDB     "
        "\xDB\r\n",
        "                     \xDB     \xDB     \xDB     \xDB     \xDB     \xDB   "
        "\xDB\xDB\xDB\xDB\xDB\r\n",
    },
    "  LIBRARIAN/EDITOR FOR ORMELAND 1000/1200 SERIES EXPANDERS AND KEYBOARDS\r\n",
    "  ",
    "tavrom.scr",
    "tavrou.scr",
    "tavrop.scr",
    " TAVRO  ",
    " EDITOR ",
    true,
    nullptr,
    play_note,
    new_play_par,
};
