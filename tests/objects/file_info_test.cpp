// The file-information header.
#include "objects/file_info.h"
#include "objects/objtest.h"
#include "pc/files.h"
#include "shell/crit_err.h"

using namespace objtest;

namespace {

class FileInfoTest : public ObjectsTest {
  protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        install_handler();
    }
};

// The header's two lines as typed: 60 characters at most, Esc starts over.
TEST_F(FileInfoTest, PutFileInfoLines) {
    // The first row types 61 characters: the last is dropped, and the two returns still end the
    // two lines. Esc in the second line discards the first one too.
    struct {
        const char* what;
        std::string keys;
        std::string line1, line2;
    } cases[] = {
        {"sixty characters keep their zero", std::string(61, 'x') + "\r\r", std::string(60, 'x'),
         ""},
        {"Esc in the first line starts over",
         "abc\x1b"
         "first\rsecond\r",
         "first", "second"},
        {"Esc in the second line starts over",
         "one\rtw\x1b"
         "uno\rdos\r",
         "uno", "dos"},
        {"empty lines", "\r\r", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pc.keys(c.keys);
        pc::DosFile* f = pc::dos_fopen("H.SXC", "wb");
        ASSERT_NE(f, nullptr);
        // Starts at 9 so that the 0 expected below must come from put_file_info.
        int16_t r = 9;
        pc.run([&] { r = put_file_info(f); });
        pc::dos_fclose(f);
        EXPECT_EQ(r, 0);
        std::string h = pc.read_file("H.SXC");
        EXPECT_EQ(h, info_header(c.line1, c.line2));
        // In the first row this is the zero behind the sixty characters, which a 61st would have
        // overwritten.
        EXPECT_EQ(h[62], '\0');
        EXPECT_EQ(pc.keys_left(), 0);
    }
}

} // namespace
