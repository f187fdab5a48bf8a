// Converts the files that the interop script (tests/interop) lists, on a
// headless PC rooted at the script's folder. Without MADRIGO_INTEROP_DIR it is
// skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "madrigo/madrigo.h"
#include "pc/headless.h"
#include "pc/pc.h"
#include "pc/process.h"

// One job per line: the input's name, K or M, the output's name (both without
// extension), and for K the song ids to type, with commas between (none: the
// default, 1). Tempo questions keep their defaults; the song is "song".
// "300,7" is typed as 300 Enter 7 (its last Enter is the caller's).
static std::string id_keys(std::string ids) {
    for (char& c : ids)
        if (c == ',') c = '\r';
    return ids;
}

TEST(MadrigoInterop, ConvertListedFiles) {
    const char* dir = std::getenv("MADRIGO_INTEROP_DIR");
    if (!dir) GTEST_SKIP() << "run by tests/interop/madrigo_mido.sh";
    std::ifstream jobs(std::string(dir) + "/jobs.txt");
    ASSERT_TRUE(jobs) << "no jobs.txt in " << dir;
    std::string line;
    while (std::getline(jobs, line)) {
        std::istringstream in(line);
        std::string input, kind, output, ids;
        if (!(in >> input >> kind >> output)) continue;
        in >> ids;
        SCOPED_TRACE(line);
        pc::boot_headless(dir);
        madrigo_reset();
        std::string keys = input + "\r" + kind + output + "\r";
        if (kind == "K") keys += "song\r" + id_keys(ids) + "\r";
        keys += std::string(200, '\r');
        pc::script_keys(keys);
        char name[] = "MADRIGO";
        char* argv[] = {name, nullptr};
        int status = -1;
        try {
            status = madrigo_main(1, argv);
        } catch (const pc::ScriptEnd& e) {
            ADD_FAILURE() << "waited for more keys: " << e.why;
        } catch (const pc::ProgramEnd& e) {
            status = e.status;
        }
        EXPECT_EQ(status, 0);
        pc::reset();
    }
}
