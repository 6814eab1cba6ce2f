// Settings files that exist but cannot be read as such (a FIFO, a link to an
// endless device, a directory, a file without read permission): start-up
// neither blocks nor loops, the file is reported and never written over; and
// saves that fail say which file and why.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "config/file_report.h"
#include "config/file_save.h"
#include "config/hardware.h"
#include "config/language.h"
#include "config/model_config.h"
#include "config/tx_settings.h"
#include "config_fixture.h"
#include "core/ini.h"
#include "core/music.h"
#include "core/records.h"
#include "hal/clock.h"
#include "model/mixer.h"
#include "model/telemetry.h"
#include "protocol/protocol.h"
#include "tests/support/clean_firmware.h"
#include "tests/support/file_standins.h"

namespace {
using txtest::kStandIns;
using txtest::MakeStandIn;
using txtest::StandIn;

int count_pair(void* user, const char*, const char*, const char*) {
    ++*static_cast<int*>(user);
    return 1;
}

class Unreadable : public ScratchRoot {
protected:
    void SetUp() override {
        ScratchRoot::SetUp();
        txtest::ResetFirmware();
        MCU_InitModules();
        Transmitter.mode = 2;
        CONFIG_InitModel();
        CONFIG_InitTx();
        CONFIG_InitFileReport();
    }
    void TearDown() override {
        CONFIG_InitModel();
        CONFIG_InitTx();
        ScratchRoot::TearDown();
    }
    // Runs `body` unprivileged where the stand-in is a matter of permissions.
    template <typename F>
    static void reading(StandIn kind, F body) {
        if (kind == StandIn::NoPermission) {
            txtest::AsUnprivileged nobody;
            body();
        } else {
            body();
        }
    }
    static bool still_a_stand_in(StandIn kind, const fs::path& p) {
        const auto st = fs::symlink_status(p);
        switch (kind) {
            case StandIn::Fifo: return st.type() == fs::file_type::fifo;
            case StandIn::DevZero: return st.type() == fs::file_type::symlink;
            case StandIn::Directory: return st.type() == fs::file_type::directory;
            case StandIn::NoPermission: return (st.permissions() & fs::perms::all) == fs::perms::none;
        }
        return false;
    }
};

TEST_F(Unreadable, TheReaderRefusesEveryStandInAtOnce) {
    for (const auto& c : kStandIns) {
        MakeStandIn(c.kind, "x.ini");
        int pairs = 0, result = 0, err = 0;
        reading(c.kind, [&] {
            result = CONFIG_IniParse("x.ini", count_pair, &pairs);
            err = errno;
        });
        EXPECT_EQ(result, -1) << c.name;
        EXPECT_NE(err, ENOENT) << c.name;
        EXPECT_EQ(pairs, 0) << c.name;
    }
    int pairs = 0;
    EXPECT_EQ(CONFIG_IniParse("none.ini", count_pair, &pairs), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(Unreadable, ReadingStopsFarAboveAnyRealFile) {
    std::string text;
    for (int i = 0; i < INI_MAX_LINES + 10; i++) text += "k=v\n";
    write_file("long.ini", text);
    int pairs = 0;
    EXPECT_EQ(CONFIG_IniParse("long.ini", count_pair, &pairs), -1);
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(pairs, INI_MAX_LINES);
    // A model file of a few thousand lines is read whole.
    write_file("long.ini", text.substr(0, 4 * 5000));
    pairs = 0;
    EXPECT_EQ(CONFIG_IniParse("long.ini", count_pair, &pairs), 0);
    EXPECT_EQ(pairs, 5000);
}

TEST_F(Unreadable, AModelFileThatCannotBeReadIsReportedAndNeverWrittenOver) {
    for (const auto& c : kStandIns) {
        SCOPED_TRACE(c.name);
        MakeStandIn(c.kind, "models/model5.ini");
        testing::internal::CaptureStderr();
        reading(c.kind, [] { CONFIG_ReadModel(5); });
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Cannot read models/model5.ini"), std::string::npos) << err;
        EXPECT_TRUE(CONFIG_IsModelUnreadable());
        // Not a change of the user's: nothing to save.
        EXPECT_FALSE(CONFIG_IsModelChanged());
        EXPECT_EQ(CONFIG_SaveModelIfNeeded(), 1);
        // A change made afterwards is refused, said, and the file kept.
        Model.limits[0].speed = 9;
        testing::internal::CaptureStderr();
        EXPECT_EQ(CONFIG_SaveModelIfNeeded(), 0);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("models/model5.ini"), std::string::npos);
        EXPECT_TRUE(still_a_stand_in(c.kind, "models/model5.ini"));
        EXPECT_FALSE(fs::exists("models/save.tmp"));
        fs::remove_all("models/model5.ini");
    }
    // Only a file that does not exist is a new model, saved at once.
    CONFIG_ReadModel(5);
    EXPECT_FALSE(CONFIG_IsModelUnreadable());
    EXPECT_TRUE(CONFIG_IsModelChanged());
    EXPECT_EQ(CONFIG_SaveModelIfNeeded(), 1);
    EXPECT_NE(read_file("models/model5.ini").find("name=Model5\n"), std::string::npos);
}

TEST_F(Unreadable, ATxIniThatCannotBeReadKeepsTheDefaultsAndIsNeverWrittenOver) {
    for (const auto& c : kStandIns) {
        SCOPED_TRACE(c.name);
        MakeStandIn(c.kind, "tx.ini");
        testing::internal::CaptureStderr();
        int result = 0;
        reading(c.kind, [&] { result = CONFIG_LoadTx(); });
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot read tx.ini"), std::string::npos);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(Transmitter.brightness, 5);
        EXPECT_EQ(CONFIG_SaveTxIfNeeded(), 1);
        Transmitter.brightness = 7;
        testing::internal::CaptureStderr();
        EXPECT_EQ(CONFIG_SaveTxIfNeeded(), 0);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(still_a_stand_in(c.kind, "tx.ini"));
        fs::remove_all("tx.ini");
    }
}

TEST_F(Unreadable, SoundAndLanguageFilesInAFifosPlaceAreSilentlySkipped) {
    MakeStandIn(StandIn::Fifo, "media/sound.ini");
    MUSIC_Init();
    MUSIC_Play(MUSIC_STARTUP);  // would block on the FIFO
    EXPECT_EQ(MUSIC_CurrentTune().num_notes, 0);
    MakeStandIn(StandIn::Fifo, "language/lang.fr");
    CONFIG_ReadLang(1);
    EXPECT_EQ(Transmitter.language, 0);
    char name[32];
    EXPECT_STREQ(CONFIG_LanguageName(name, sizeof name, 1), "Unknown");
    MakeStandIn(StandIn::DevZero, "language/lang.fr");
    CONFIG_ReadLang(1);
    EXPECT_EQ(Transmitter.language, 0);
}

// ---- saves that fail --------------------------------------------------------

// Longer than the full medium below holds; shorter than the message about it.
void write_line(FILE* fh, void*) {
    fputs("; a model file's remark, longer than eighty bytes, as a full one is\nname=New\n", fh);
}
const std::string kNew = "; a model file's remark, longer than eighty bytes, as a full one is\nname=New\n";

TEST_F(Unreadable, AFailedSaveSaysWhichFileAndWhy) {
    const struct {
        const char* what;
        const char* reason;
    } cases[] = {{"read-only directory", "Permission denied"},
                 {"missing directory", "No such file or directory"},
                 {"full medium", "File too large"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("models");
        fs::create_directories("models");
        write_file("models/model5.ini", "name=Old\n");
        int ok = 1;
        testing::internal::CaptureStderr();
        if (strcmp(c.what, "read-only directory") == 0) {
            chmod("models", 0555);
            txtest::AsUnprivileged nobody;
            ok = CONFIG_SaveFile("models/model5.ini", write_line, nullptr);
        } else if (strcmp(c.what, "missing directory") == 0) {
            fs::remove_all("models");
            ok = CONFIG_SaveFile("models/model5.ini", write_line, nullptr);
        } else {
            FileSizeLimit full(60);
            ok = CONFIG_SaveFile("models/model5.ini", write_line, nullptr);
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, 0);
        EXPECT_NE(err.find(std::string("Cannot save models/model5.ini: ") + c.reason), std::string::npos)
            << err;
        EXPECT_EQ(std::string(CONFIG_LastFileError()) + "\n", err);
        chmod("models", 0755);
        if (fs::exists("models")) {
            EXPECT_EQ(read_file("models/model5.ini"), "name=Old\n");
            EXPECT_FALSE(fs::exists("models/save.tmp"));
        }
    }
    fs::create_directories("models");
    EXPECT_EQ(CONFIG_SaveFile("models/model5.ini", write_line, nullptr), 1);
    EXPECT_EQ(read_file("models/model5.ini"), kNew);
}

}  // namespace
