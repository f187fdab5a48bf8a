// TAVRO: the librarian and editor.
#include "editions/editions.h"
#include "editor/audition.h"
#include "editor/frontend.h"

// Fills the same positional record as bristan_edition, but with the addresses of four functions,
// so linking this object pulls in the editor and audition code. The banner is seven rows of CP437
// full blocks (0xDB), each ending in its own CR LF. Both menu label pieces are padded to eight
// characters, the width of the blank ones in bristan_edition, so keep that width when changing
// them.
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
    " TAVRO  ",
    " EDITOR ",
    edit_lst_obj,
    audition_silence,
    {"tavrou.scr", "tavrop.scr", true, play_note, new_play_par},
};
