// The data logger against datalog.bin in a scratch directory: header and
// record bytes, appending after an existing log, a full file, model changes.
#include "model/datalog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "model/telemetry.h"
#include "model/timer.h"
#include "tests/model/model_fixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr unsigned kTimer1 = DLOG_TIMERS;
constexpr unsigned kTimer2 = DLOG_TIMERS + 1;
constexpr unsigned kVolt1 = DLOG_TELEMETRY;  // DEVO value 1
constexpr unsigned kAil = DLOG_INPUTS;       // source 1
constexpr unsigned kCh1 = DLOG_INPUTS + SRC_FIRST_CHANNEL - 1;
constexpr unsigned kCh2 = kCh1 + 1;

// Builds the 16-byte item bitmap that the model and the log header share: item i is bit i % 8 of
// byte i / 8, so item 122 is bit 2 of byte 15. Items must be below 128, because the index is not
// checked.
Bytes set_of(std::initializer_list<unsigned> items) {
    Bytes set(DATALOG_SOURCE_BYTES, 0);
    for (unsigned i : items) set[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    return set;
}

// The 19 header bytes expected at the start of a run: two fixed bytes, the rate index and the
// 16-byte set. The set is what gives the length of the records behind it.
Bytes header(uint8_t rate, const Bytes& set) {
    Bytes h = {3, 0xEC, rate};
    h.insert(h.end(), set.begin(), set.end());
    return h;
}

void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// Gives each test its own directory, since datalog.bin is a relative name. A test writes the file,
// selects items, then calls DATALOG_Init; the file's size is the space the logger may use.
class Datalog : public ModelTest {
protected:
    fs::path root, saved_cwd;

    void SetUp() override {
        ModelTest::SetUp();
        saved_cwd = fs::current_path();
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // string literal.
        char tmpl[] = "/tmp/txdatalog-XXXXXX";
        root = mkdtemp(tmpl);
        fs::current_path(root);
        Model.datalog.enable = INV(GEAR1);  // on while GEAR is in position 0
    }
    void TearDown() override {
        // The file goes first, so that the DATALOG_Init below finds nothing to open again. The
        // directory is left before it is deleted.
        fs::remove("datalog.bin");
        DATALOG_Init();  // closes the file
        fs::current_path(saved_cwd);
        fs::remove_all(root);
        ModelTest::TearDown();
    }

    // Pads with zeros up to `size` and never shortens the content. The stream is a temporary,
    // closed at the end of its statement, so the bytes are written out before DATALOG_Init reads
    // them.
    static void write_file(const Bytes& content, size_t size = 0) {
        Bytes b = content;
        if (b.size() < size) b.resize(size, 0);
        std::ofstream("datalog.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    static Bytes read_file() {
        std::ifstream in("datalog.bin", std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Writes the set and rate straight into the model and tells the logger nothing, which is what
    // AModelChangeStartsANewRun relies on.
    static void select(std::initializer_list<unsigned> items, uint8_t rate = 0) {
        const Bytes s = set_of(items);
        std::memcpy(Model.datalog.source, s.data(), s.size());
        Model.datalog.rate = rate;
    }
    // One 100 ms pass of the event loop, as far as the logger goes.
    static void pass(uint32_t ms = 100) {
        HEADLESS_Advance(ms);
        DATALOG_Update();
    }
    // The file's data from `from` up to the first `n` bytes.
    static Bytes slice(size_t from, size_t n) {
        // No bounds check: from + n must lie within the file, or the iterators run past its end.
        const Bytes f = read_file();
        return Bytes(f.begin() + static_cast<long>(from), f.begin() + static_cast<long>(from + n));
    }
};

TEST(DatalogNames, ItemsAndRates) {
    HEADLESS_Reset(0);
    txtest::ResetModelFloor();
    char buf[48], expect[48];
    const struct {
        unsigned item;
        const char* name;
    } cases[] = {
        {0, "Timer1"},       {3, "Timer4"},       {kAil, "AIL"},     {kCh1, "Ch1"},
        {kCh1 + 15, "Ch16"}, {118, "GPS Coords"}, {119, "GPS Alt."}, {120, "GPS Speed"},
        {121, "GPS Time"},   {122, ""},           {255, ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(DATALOG_Source(buf, c.item), c.name) << c.item;
    for (unsigned t = 1; t <= 58; t++)
        EXPECT_STREQ(DATALOG_Source(buf, DLOG_TELEMETRY + t - 1), TELEMETRY_Name(expect, t)) << t;
    const char* rates[] = {"1 sec", "5 sec", "10 sec", "30 sec", "60 sec", "", ""};
    for (unsigned r = 0; r < std::size(rates); r++) EXPECT_STREQ(DATALOG_RateString(r), rates[r]) << r;
    // Index 5 is past the last rate: its name is empty, yet its interval falls back to 1000 ms.
    const uint32_t intervals[] = {1000, 5000, 10000, 30000, 60000, 1000};
    for (unsigned r = 0; r < std::size(intervals); r++) EXPECT_EQ(DATALOG_RateInterval(r), intervals[r]) << r;
}

TEST(DatalogSize, RecordSizeOfItemSets) {
    const struct {
        Bytes set;
        int size;
    } cases[] = {
        {set_of({}), 0},
        {set_of({kTimer1, kCh1, DLOG_GPSLOC}), 11},  // 12 with the marker
        {set_of({kVolt1, DLOG_TELEMETRY + 57}), 4},
        {set_of({DLOG_GPSALT, DLOG_GPSSPEED, DLOG_GPSTIME}), 12},
        {set_of({122, 123, 127}), 0},  // bits past the last item count nothing
        {Bytes(16, 0xFF), 200},
    };
    // Sizes leave out the marker: 2 bytes per timer or telemetry value, 1 per input, 8 for the
    // coordinates and 4 for each other GPS item. All items make 4 * 2 + 58 * 2 + 56 + 20 = 200,
    // and a null set gives the same.
    for (const auto& c : cases) EXPECT_EQ(DATALOG_GetSize(c.set.data()), c.size);
    EXPECT_EQ(DATALOG_GetSize(nullptr), 200);
}

TEST_F(Datalog, HeaderAndRecordBytes) {
    TELEMETRY_SetType(TELEM_DEVO);
    Model.timers[0].type = TIMER_PERMANENT;
    Model.timers[1].type = TIMER_PERMANENT;
    TIMER_SetValue(0, 65999);      // 65 s
    TIMER_SetValue(1, -5000);      // -5 s
    Telemetry.value[1] = 0x12345;  // kept to 16 bits
    Telemetry.latitude = 0x01020304;
    Telemetry.longitude = -2;
    Telemetry.altitude = 123456;
    Telemetry.velocity = 7;
    Telemetry.time = 0xA1B2C3D4;
    const int32_t volt1 = TELEMETRY_GetValue(1);
    // Record fields stand in item order, low byte first. Timers are whole seconds: -5 is 0xFFFB,
    // logged as FB FF. Altitude 123456 is 0x1E240, logged as 40 E2 01 00. The empty set still gets
    // a header and then a bare marker.
    const struct {
        std::initializer_list<unsigned> items;
        uint8_t rate;
        Bytes record;  // marker included
    } cases[] = {
        {{kTimer1, kCh1, DLOG_GPSLOC}, 0, {0xFF, 65, 0, 50, 4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF}},
        {{kTimer2, kVolt1},
         3,
         {0xFF, 0xFB, 0xFF, static_cast<uint8_t>(volt1), static_cast<uint8_t>(volt1 >> 8)}},
        {{kAil, kCh1, kCh2}, 4, {0xFF, 0x9C, 50, 0x80}},
        {{DLOG_GPSALT, DLOG_GPSSPEED, DLOG_GPSTIME},
         1,
         {0xFF, 0x40, 0xE2, 0x01, 0, 7, 0, 0, 0, 0xD4, 0xC3, 0xB2, 0xA1}},
        {{}, 2, {0xFF}},
    };
    for (const auto& c : cases) {
        write_file({}, 256);
        select(c.items, c.rate);
        DATALOG_Init();
        raw[AIL] = -10000;
        raw[CH1] = 5099;        // 50 %, truncated
        raw[CH1 + 1] = -15000;  // -150 %: clamped to -128
        DATALOG_Update();
        Bytes expect = header(c.rate, set_of(c.items));
        append(expect, c.record);
        const Bytes file = read_file();
        ASSERT_EQ(file.size(), 256u);
        EXPECT_EQ(Bytes(file.begin(), file.begin() + static_cast<long>(expect.size())), expect);
        EXPECT_TRUE(std::all_of(file.begin() + static_cast<long>(expect.size()), file.end(),
                                [](uint8_t b) { return b == 0; }));
        EXPECT_EQ(DATALOG_Remaining(), 256 - static_cast<int>(expect.size()));
    }
}

// The value is divided by 100, truncating, and then clamped to -128..127: -99 gives 0, 20000 gives
// 200 and so 127, and -12850 gives -128 even without the clamp.
TEST_F(Datalog, SourcesInPercentClamped) {
    const struct {
        int32_t value;
        uint8_t logged;
    } cases[] = {{10000, 100}, {-15000, 0x80}, {20000, 127}, {-99, 0}, {-12850, 0x80}, {12799, 127}};
    for (const auto& c : cases) {
        write_file({}, 64);
        select({kAil});
        DATALOG_Init();
        raw[AIL] = c.value;
        DATALOG_Update();
        EXPECT_EQ(slice(DATALOG_HEADER_SIZE, 2), (Bytes{0xFF, c.logged})) << c.value;
    }
}

TEST_F(Datalog, RecordsFollowTheRate) {
    write_file({}, 512);
    select({kTimer1}, 1);  // 5 s
    DATALOG_Init();
    DATALOG_Update();  // due at once
    EXPECT_EQ(DATALOG_Remaining(), 512 - 19 - 3);
    // 49 passes make 4.9 s, still short of the 5 s of rate 1; the 50th reaches it. Each record is
    // a marker and 2 timer bytes.
    for (int i = 0; i < 49; i++) pass();
    EXPECT_EQ(DATALOG_Remaining(), 512 - 19 - 3);
    pass();  // 5 s later
    EXPECT_EQ(DATALOG_Remaining(), 512 - 19 - 6);
    EXPECT_EQ(slice(19, 6), (Bytes{0xFF, 0, 0, 0xFF, 0, 0}));
}

TEST_F(Datalog, NothingWhileTheSwitchIsOffThenAtOnce) {
    write_file({}, 256);
    select({kCh1});
    DATALOG_Init();
    // GEAR at 1 turns INV(GEAR1) off. The raw inputs are refreshed by hand after each switch
    // change, as this test runs no mixer cycle to do it.
    EMU_SetSwitch(EmuSwitch::GEAR, 1);
    MIXER_UpdateRawInputs();
    for (int i = 0; i < 30; i++) pass();
    // Not even the header is written while the switch is off.
    EXPECT_EQ(DATALOG_Remaining(), 256);
    EMU_SetSwitch(EmuSwitch::GEAR, 0);
    MIXER_UpdateRawInputs();
    DATALOG_Update();  // its time has long passed
    EXPECT_EQ(DATALOG_Remaining(), 256 - 19 - 2);
}

TEST_F(Datalog, AppendsAfterAnExistingLog) {
    // Two runs: set A (Timer1, 3-byte records) twice, set B (Ch1+GPS time, 6) once.
    const Bytes a = set_of({kTimer1}), b = set_of({kCh1, DLOG_GPSTIME});
    // Both runs take 19 + 6 bytes, so 250 of the 300 stay free. The scan has to take the record
    // length from each header in turn: 2 data bytes behind the marker, then 5.
    Bytes log = header(0, a);
    append(log, {0xFF, 1, 0, 0xFF, 2, 0});
    append(log, header(2, b));
    append(log, {0xFF, 9, 1, 2, 3, 4});
    write_file(log, 300);
    select({kCh2});
    DATALOG_Init();
    EXPECT_EQ(DATALOG_Remaining(), 300 - static_cast<int>(log.size()));
    DATALOG_Update();
    Bytes expect = log;
    append(expect, header(0, set_of({kCh2})));
    append(expect, {0xFF, 0});
    EXPECT_EQ(slice(0, expect.size()), expect);
    EXPECT_EQ(read_file().size(), 300u);
}

TEST_F(Datalog, FreshOrClearedFileFromItsStart) {
    write_file({}, 100);
    DATALOG_Init();
    EXPECT_EQ(DATALOG_Remaining(), 100);
    Bytes log = header(0, set_of({kTimer1}));
    append(log, {0xFF, 1, 0});
    write_file(log, 100);
    DATALOG_Init();
    EXPECT_EQ(DATALOG_Remaining(), 100 - 22);
    // Reset zeroes the contents but keeps the file's length, which is the space for logging.
    DATALOG_Reset();
    EXPECT_EQ(DATALOG_Remaining(), 100);
    EXPECT_EQ(read_file(), Bytes(100, 0));
    // A new header, 4 s after the reset at the earliest.
    select({kTimer1});
    DATALOG_UpdateState();
    // 39 passes are 3.9 s. The rate of 1 s would have let a record through long before, so it is
    // the wait after the reset that holds here.
    for (int i = 0; i < 39; i++) pass();
    EXPECT_EQ(DATALOG_Remaining(), 100);
    pass();
    Bytes expect = header(0, set_of({kTimer1}));
    append(expect, {0xFF, 0, 0});
    EXPECT_EQ(slice(0, expect.size()), expect);
}

TEST_F(Datalog, ScanStopsAtTheEndOfTheFile) {
    // In each case the scan leaves no free space, so the update must not touch the bytes. The
    // second record needs 12 data bytes but has 3; the last header has 3 of its 19.
    const struct {
        const char* what;
        Bytes content;
    } cases[] = {
        {"all markers", Bytes(64, 0xFF)},
        {"a record running past the end",
         [] {
             Bytes b = header(0, set_of({DLOG_GPSLOC, DLOG_GPSTIME}));
             append(b, {0xFF, 1, 2, 3});
             return b;
         }()},
        {"a header cut by the end",
         [] {
             Bytes b(50, 0xFF);
             append(b, {3, 0xEC, 0});
             return b;
         }()},
    };
    for (const auto& c : cases) {
        write_file(c.content);
        select({});
        DATALOG_Init();
        EXPECT_EQ(DATALOG_Remaining(), 0) << c.what;
        DATALOG_Update();
        EXPECT_EQ(read_file(), c.content) << c.what;
    }
}

TEST_F(Datalog, AFullFileNeverGrows) {
    select({kTimer1, kCh1});  // records of 4 bytes
    // One byte short of header plus record: nothing at all.
    write_file({}, 19 + 4 - 1);
    DATALOG_Init();
    DATALOG_Update();
    EXPECT_EQ(read_file(), Bytes(22, 0));
    // Room for the header and exactly two records.
    write_file({}, 19 + 8 + 3);
    DATALOG_Init();
    // 50 records fall due, one per second, but only two fit; the last 3 bytes are too few for a
    // 4-byte record and stay zero.
    for (int i = 0; i < 50; i++) pass(1000);
    const Bytes file = read_file();
    ASSERT_EQ(file.size(), 30u);
    EXPECT_EQ(DATALOG_Remaining(), 3);
    Bytes expect = header(0, set_of({kTimer1, kCh1}));
    append(expect, {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(file, expect);
}

TEST_F(Datalog, AModelChangeStartsANewRun) {
    write_file({}, 256);
    select({kTimer1});
    DATALOG_Init();
    DATALOG_Update();
    // A model load replaces the set and rate behind the logger's back.
    select({kCh1, kCh2}, 2);
    // One second is enough for the new run's first record, although its rate 2 means 10 s.
    pass(1000);
    Bytes expect = header(0, set_of({kTimer1}));
    append(expect, {0xFF, 0, 0});
    append(expect, header(2, set_of({kCh1, kCh2})));
    append(expect, {0xFF, 0, 0});
    EXPECT_EQ(slice(0, expect.size()), expect);
    EXPECT_EQ(DATALOG_Remaining(), 256 - static_cast<int>(expect.size()));
    // The new record size counts in the space check: 3 bytes are left for a
    // 3-byte record, but not for a switch to a 5-byte set with its header.
    write_file({}, 19 + 3 + 3);
    select({kCh1, kCh2});
    DATALOG_Init();
    DATALOG_Update();
    EXPECT_EQ(DATALOG_Remaining(), 3);
    // This set needs 19 + 5 = 24 bytes with its header, so nothing is written and the 3 free bytes
    // stay.
    select({kTimer1, kTimer2});
    pass(1000);
    EXPECT_EQ(DATALOG_Remaining(), 3);
}

TEST_F(Datalog, WithoutAFileNothingIsLogged) {
    fs::remove("datalog.bin");
    select({kTimer1});
    DATALOG_Init();
    EXPECT_EQ(DATALOG_Remaining(), 0);
    DATALOG_Update();
    DATALOG_Reset();
    EXPECT_FALSE(fs::exists("datalog.bin"));
}

TEST_F(Datalog, SelectAllTakesOnlyUsableItems) {
    TELEMETRY_SetType(TELEM_DEVO);  // 9 values
    DATALOG_SelectAll(1);
    for (unsigned i = 0; i < 128; i++) {
        // Usable are the 4 timers, the 9 DEVO values (items 4 to 12) and everything from the
        // inputs to the last GPS item. Items 13 to 61 are telemetry values that this type does not
        // have.
        const bool usable = i < 4 + 9 || (i >= DLOG_INPUTS && i < DLOG_LAST);
        EXPECT_EQ(DATALOG_IsSelected(i) != 0, usable) << i;
        EXPECT_EQ(DATALOG_IsUsable(i) != 0, usable) << i;
    }
    EXPECT_EQ(Model.datalog.source[15] & 0xFC, 0);  // items 122-127 do not exist
    EXPECT_EQ(DATALOG_GetSize(Model.datalog.source), 8 + 18 + 56 + 20);
    DATALOG_SelectAll(0);
    EXPECT_EQ(set_of({}), Bytes(Model.datalog.source, Model.datalog.source + 16));
    DATALOG_ApplyMask(kCh1, 1);
    DATALOG_ApplyMask(200, 1);  // ignored
    EXPECT_EQ(set_of({kCh1}), Bytes(Model.datalog.source, Model.datalog.source + 16));
    DATALOG_ApplyMask(kCh1, 0);
    EXPECT_FALSE(DATALOG_IsSelected(kCh1));
}

}  // namespace

// A long log read in blocks: headers and records across every block
// boundary, the append position right after the last record.
TEST_F(Datalog, AppendPositionInALongLog) {
    const Bytes a = set_of({kTimer1}), b = set_of({kCh1, DLOG_GPSTIME});  // 3- and 6-byte records
    Bytes log;
    for (int run = 0; run < 600; run++) {
        // Even runs use set A, odd runs set B, with 1 to 37 records each, so the offsets of
        // headers and records keep shifting. Record 3 is filled with the first header byte, which
        // must not be taken for a header.
        const bool first = run % 2 == 0;
        append(log, header(static_cast<uint8_t>(run % 4), first ? a : b));
        for (int r = 0; r < 1 + run % 37; r++) {
            append(log, {0xFF});
            append(log, Bytes(first ? 2 : 5, static_cast<uint8_t>(r)));
        }
    }
    ASSERT_GT(log.size(), 3u * 4096u);
    // 0 puts the append position at the very end of the file; 1 and 5000 leave zeros behind the
    // last record, which must not be counted as data.
    for (size_t extra : {size_t{0}, size_t{1}, size_t{5000}}) {
        write_file(log, log.size() + extra);
        select({kCh2});
        DATALOG_Init();
        EXPECT_EQ(DATALOG_Remaining(), static_cast<int>(extra)) << extra;
    }
}
