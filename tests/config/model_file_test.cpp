// The model file: the writer's reference form as a round trip, the reader's
// rules and their range checks, templates, layouts, icons and saving.
#include "config/model_file.h"

#include <cstring>
#include <functional>

#include "config/hardware.h"
#include "config/model_config.h"
#include "config_fixture.h"
#include "core/ini.h"
#include "core/records.h"
#include "model/mixer.h"
#include "model/telemetry.h"
#include "protocol/protocol.h"
#include "tests/support/clean_firmware.h"

namespace {

// Feeds ini text to the model reader, then checks the global Model record it fills or the bytes
// the writer makes from it. Tests work in a scratch directory and take one of two routes:
// round_trip goes through numbered model files, while parse runs the handler alone and yields the
// first refused line. Model and Transmitter are global, so SetUp rebuilds them once the scratch
// root is in place, and TearDown initialises the model again before the root goes. Later tests
// cover what surrounds parsing: mixer clean-up, templates, layouts, change detection, failed saves
// and icons.
class ModelFile : public ScratchRoot {
protected:
    void SetUp() override {
        ScratchRoot::SetUp();
        fs::create_directories("models");
        reset_state();
    }
    void TearDown() override {
        CONFIG_InitModel();
        ScratchRoot::TearDown();
    }
    static void reset_state() {
        // The order matters: the firmware reset comes first, because it would undo module and mode
        // settings made before it. Fitting just one radio chip is deliberate input for the
        // transmit power test, which needs a protocol whose module is absent.
        txtest::ResetFirmware();
        MCU_InitModules();  // the CYRF6936 with its amplifier
        Transmitter.mode = 2;
        CONFIG_InitModel();
    }
    // Reads `text` as model 5 and writes it as model 6.
    std::string round_trip(const std::string& text) {
        // Input and output use different numbers, so the text returned is what the writer produced
        // and cannot be the input file left in place. The reader's verdict on single lines is lost
        // on this route; parse is the helper that reports it.
        write_file("models/model5.ini", text);
        CONFIG_ReadModel(5);
        EXPECT_EQ(CONFIG_WriteModel(6), 1);
        return read_file("models/model6.ini");
    }
    // Starts from the model defaults and parses `text` with the model
    // handler alone; the INI reader's result.
    int parse(const std::string& text) {
        CONFIG_ReadModel(99);  // no file: the defaults
        // A model without a file may still get its layout from layout/default.ini. Clearing it
        // makes the first element of a case land in elem[0], which the layout cases index
        // directly.
        memset(&Model.layout, 0, sizeof(Model.layout));
        write_file("case.ini", text);
        return CONFIG_IniParse("case.ini", model_file::model_ini_handler, nullptr);
    }
    // Counts from the front and stops at the first entry with src 0, so it gives the true number
    // only while the used lines stand without gaps. The bound is tested before the entry is read,
    // which lets a completely full table return NUM_MIXERS.
    static int used_mixers() {
        int n = 0;
        while (n < NUM_MIXERS && Model.mixers[n].src) n++;
        return n;
    }
};

// Every key the writer knows, in its order, each away from its default.
const char kReference[] =
    "name=Round Trip\n"
    "permanent_timer=123456\n"
    "mixermode=Advanced\n"
    "icon=plane.pbm\n"
    "type=plane\n"
    "[radio]\n"
    "protocol=DEVO\n"
    "num_channels=8\n"
    "fixed_id=-12345\n"
    "videosrc=GEAR1\n"
    "videoch=3\n"
    "videocontrast=-2\n"
    "videobrightness=4\n"
    "ground_level=100\n"
    "tx_power=30mW\n"
    "\n"
    "[protocol_opts]\n"
    "Telemetry=X350\n"
    "\n"
    "[channel1]\n"
    "reverse=1\n"
    "safetysw=RUD DR1\n"
    "safetyval=-100\n"
    "max=120\n"
    "speed=10\n"
    "scalar=90\n"
    "scalar-=80\n"
    "subtrim=-15\n"
    "failsafe=-50\n"
    "min=-110\n"
    "template=expo_dr\n"
    "[mixer]\n"
    "src=ELE\n"
    "dest=Ch1\n"
    "[mixer]\n"
    "src=ELE\n"
    "dest=Ch1\n"
    "switch=ELE DR1\n"
    "scalar=75\n"
    "curvetype=expo\n"
    "points=30,-30\n"
    "\n"
    "[channel2]\n"
    "template=simple\n"
    "[mixer]\n"
    "src=!AIL\n"
    "dest=Ch2\n"
    "offset=5\n"
    "usetrim=0\n"
    "muxtype=add\n"
    "curvetype=5point\n"
    "points=-100,-50,0,50,100\n"
    "smooth=1\n"
    "\n"
    "[channel3]\n"
    "template=complex\n"
    "[mixer]\n"
    "src=THR\n"
    "dest=Ch3\n"
    "curvetype=3point\n"
    "points=-100,0,100\n"
    "[mixer]\n"
    "src=AUX4\n"
    "dest=Ch3\n"
    "switch=!MIX0\n"
    "scalar=-125\n"
    "muxtype=multiply\n"
    "curvetype=fixed\n"
    "\n"
    "[channel6]\n"
    "template=cyclic1\n"
    "\n"
    "[virtchan1]\n"
    "name=Flap\n"
    "template=simple\n"
    "[mixer]\n"
    "src=AUX5\n"
    "dest=Virt1\n"
    "muxtype=delay\n"
    "curvetype=deadband\n"
    "points=10,20\n"
    "\n"
    "[virtchan2]\n"
    "name=Spare\n"
    "[ppm-in]\n"
    "mode=channel\n"
    "num_channels=6\n"
    "switch=GEAR1\n"
    "centerpw=1520\n"
    "deltapw=380\n"
    "map1=Ch1\n"
    "map3=Ch4\n"
    "\n"
    "[trim1]\n"
    "src=LEFT_V\n"
    "pos=TRIMLV+\n"
    "neg=TRIMLV-\n"
    "[trim2]\n"
    "src=RIGHT_H\n"
    "pos=TRIMRH+\n"
    "neg=TRIMRH-\n"
    "step=10\n"
    "switch=FMODE\n"
    "value=1,-2,3,0,0,0\n"
    "[trim3]\n"
    "src=AUX6\n"
    "step=192\n"
    "[swash]\n"
    "type=120\n"
    "ele_inv=1\n"
    "col_inv=1\n"
    "ail_mix=50\n"
    "[timer1]\n"
    "type=countdown\n"
    "src=THR\n"
    "time=300\n"
    "[timer2]\n"
    "type=permanent\n"
    "val=360000\n"
    "[timer3]\n"
    "src=GEAR1\n"
    "resetsrc=RUD DR1\n"
    "[telemalarm1]\n"
    "source=Volt1\n"
    "above=1\n"
    "value=110\n"
    "[telemalarm4]\n"
    "source=Temp1\n"
    "value=60\n"
    "[datalog]\n"
    "switch=GEAR1\n"
    "rate=5 sec\n"
    "source=Timer1\n"
    "source=Ch1\n"
    "source=GPS Coords\n"
    "[safety]\n"
    "Auto=min\n"
    "GEAR1=zero\n"
    "Ch5=max\n"
    "[gui-66x26]\n"
    "Big-box=5,4,Timer1\n"
    "Small-box=5,8,TelemV1\n"
    "Small-box=19,8,Ch2\n"
    "Small-box=33,8,None\n"
    "Toggle=21,12,0,12,0,RUD DR\n"
    "Toggle=37,12,17,18,19,MIX\n"
    "Bargraph=6,12,Ch5\n"
    "V-trim=1,4,1\n"
    "H-trim=6,23,0\n"
    "Model=30,3\n"
    "Battery=56,0\n"
    "TxPower=44,0\n"
    "quickpage1=Channel monitor\n"
    "quickpage3=Mixer\n";

// A byte comparison, so key order, blank lines and left-out defaults count as well as values. A
// new key in the writer has to be added to kReference at the place where it is written. The second
// check requires that neither reading nor saving under another number leaves a change pending.
TEST_F(ModelFile, TheReferenceFormIsReadAndWrittenBackUnchanged) {
    EXPECT_EQ(round_trip(kReference), kReference);
    EXPECT_FALSE(CONFIG_IsModelChanged());
}

// round_trip drops the handler's result, so this is where a line of the reference that the handler
// refuses shows up by its number.
TEST_F(ModelFile, TheReferenceFormHasNoRefusedLine) { EXPECT_EQ(parse(kReference), 0); }

// Compares stored numbers with the text. A reader and writer that shared the same wrong encoding
// would still pass the round trip, but not this.
TEST_F(ModelFile, ReadingFillsTheRecord) {
    write_file("models/model5.ini", kReference);
    CONFIG_ReadModel(5);
    EXPECT_STREQ(Model.name, "Round Trip");
    EXPECT_EQ(Model.type, MODELTYPE_PLANE);
    EXPECT_EQ(Model.protocol, PROTOCOL_DEVO);
    EXPECT_EQ(Model.protocol_opts[0], 1);  // X350
    EXPECT_EQ(Model.fixed_id, -12345);
    EXPECT_STREQ(Model.icon, "modelico/plane.pbm");
    EXPECT_EQ(Model.tx_power, TXPOWER_30mW);
    // The file says min=-110; the record holds the magnitude and the sign exists only in the text.
    EXPECT_EQ(Model.limits[0].min, 110);
    EXPECT_EQ(Model.limits[0].flags, CH_REVERSE | CH_FAILSAFE_EN);
    EXPECT_EQ(Model.limits[0].failsafe, -50);
    // AIL is source 1 and the leading "!" adds the SRC_INVERT bit to the same field, so code
    // comparing sources has to allow for that bit.
    EXPECT_EQ(Model.mixers[2].src, SRC_INVERT | 1);
    EXPECT_EQ(Model.mixers[2].flags & MIXER_USETRIM, 0);
    EXPECT_EQ(Model.mixers[2].flags & MIXER_MUX_MASK, MUX_ADD);
    // The first mixer has no usetrim line, so the flag comes from the defaults; the third one
    // clears it with usetrim=0.
    EXPECT_EQ(Model.mixers[0].flags & MIXER_USETRIM, MIXER_USETRIM);
    // One field holds both settings: the mode sits from bit 6 upwards and the channel count in the
    // six bits below it.
    EXPECT_EQ(Model.ppm_in_setup, (PPM_IN_TRAIN1 << 6) | 6);
    EXPECT_EQ(Model.ppm_map[0], 0);
    // map2 is missing from the file, and -1 marks an input without a target. Zero could not do
    // that, as it already means Ch1 in the entry above.
    EXPECT_EQ(Model.ppm_map[1], -1);
    EXPECT_EQ(Model.ppm_map[2], 3);
    EXPECT_EQ(Model.trims[0].src, 2);  // LEFT_V
    // A switch named without a position is stored as the source number of its first position, here
    // 20 for FMODE.
    EXPECT_EQ(Model.trims[1].sw, 20);  // FMODE0
    EXPECT_EQ(Model.trims[1].value[1], -2);
    // ele_inv is bit 0 and col_inv is bit 2, giving 1 + 4 = 5. Bit 1 belongs to ail_inv, which the
    // reference leaves out.
    EXPECT_EQ(Model.swash_invert, 0x05);
    EXPECT_EQ(Model.telem_alarm[0], 1);
    // One bit per alarm, set by above=1. Alarm 1 sets bit 0; alarm 4 has no such line, so its bit
    // 3 stays clear.
    EXPECT_EQ(Model.telem_alarm_below, 0x01);
    EXPECT_EQ(Model.datalog.rate, 1);
    EXPECT_EQ(Model.datalog.source[0], 0x01);        // Timer1
    // The logged items form a bit set, with item n in byte n / 8 at bit n % 8. Item 84 is byte 10,
    // bit 4, hence 0x10; item 118 below is byte 14, bit 6, hence 0x40.
    EXPECT_EQ(Model.datalog.source[84 / 8], 0x10);   // Ch1 is item 84
    EXPECT_EQ(Model.datalog.source[118 / 8], 0x40);  // GPS Coords
    EXPECT_EQ(Model.safety[0], 1);
    // The index is the source number, 16 for GEAR1 and 27 for Ch5, with 0 standing for Auto. The
    // stored values are 1 for min, 2 for zero and 3 for max.
    EXPECT_EQ(Model.safety[16], 2);
    EXPECT_EQ(Model.safety[27], 3);
    EXPECT_EQ(Model.layout.elem[0].src, 1);        // Timer1
    EXPECT_EQ(Model.layout.elem[1].src, 5);        // telemetry value 1
    // Layout elements number their sources differently from mixers: timers start at 1 and
    // telemetry values at 5, so Ch2 is 64 here but 24 as a mixer source. The bargraph further down
    // uses yet another scheme, in which channel 5 is simply 5.
    EXPECT_EQ(Model.layout.elem[2].src, 24 + 40);  // Ch2
    EXPECT_EQ(Model.layout.elem[4].src, 9);        // RUD DR0
    EXPECT_EQ(Model.layout.elem[6].src, 5);        // channel 5
    EXPECT_EQ(Model.layout.quickpage[0], 24);
    EXPECT_EQ(Model.layout.quickpage[2], 13);
}

// With no model file the name is made from the number and the layout comes from
// layout/default.ini. As the name is filled in after the checksum was taken, the model counts as
// changed and a later save will create its file. The expected text also shows which keys are
// written even at their defaults.
TEST_F(ModelFile, AMissingModelIsWrittenAsTheDefaultModel) {
    write_file("layout/default.ini", "[gui-66x26]\nModel=30,3\nBattery=56,0\nquickpage1=Timers\n");
    CONFIG_ReadModel(3);
    EXPECT_STREQ(Model.name, "Model3");
    EXPECT_TRUE(CONFIG_IsModelChanged());  // the name came after the CRC
    EXPECT_EQ(CONFIG_WriteModel(3), 1);
    EXPECT_EQ(read_file("models/model3.ini"),
              "name=Model3\n"
              "mixermode=Advanced\n"
              "[radio]\n"
              "protocol=None\n"
              "tx_power=150mW\n"
              "\n"
              "[datalog]\n"
              "switch=None\n"
              "rate=1 sec\n"
              "[safety]\n"
              "[gui-66x26]\n"
              "Model=30,3\n"
              "Battery=56,0\n"
              "quickpage1=Timers\n");
}

// Number 0 selects models/default.ini, and the current model number follows it to 0, so a caller
// that wants to stay on its own model has to restore the number.
TEST_F(ModelFile, ModelZeroIsTheDefaultFile) {
    write_file("models/default.ini", "name=Fresh\n");
    CONFIG_ReadModel(0);
    EXPECT_STREQ(Model.name, "Fresh");
    EXPECT_EQ(Transmitter.current_model, 0);
}

TEST_F(ModelFile, AProtocolWithoutAmplifierRunsAtFullPower) {
    // The file asks for the lowest power, yet the record must end at 150mW. The protocol itself is
    // kept although its chip is absent, so loading a model on a radio without the module does not
    // lose the choice.
    write_file("models/model5.ini", "[radio]\nprotocol=Flysky\ntx_power=1mW\n");
    CONFIG_ReadModel(5);  // the A7105 is not fitted here
    EXPECT_EQ(Model.protocol, PROTOCOL_FLYSKY);
    EXPECT_EQ(Model.tx_power, TXPOWER_150mW);
}

// One row of the reader table. The check takes no arguments because it looks at the global Model
// as the parse of the same row left it.
struct ReadCase {
    const char* what;
    const char* text;
    int result;  // of the INI reader: 0, or the first refused line
    std::function<bool()> check;
};

TEST_F(ModelFile, ReaderRules) {
    const std::string long_name(40, 'n');
    // Refused lines are counted from 1 with the section header included, so "[channel0]" followed
    // by a bad key gives 2. Parsing goes on after a refusal: type=glider gives 1, yet the
    // type=multi after it still takes effect. An ignored line differs from a refused one in that
    // the result stays 0. Plain numbers wrap to the size of their field: max=300 becomes 300 - 256
    // = 44, and subtrim=70000 becomes 70000 - 65536 = 4464.
    const ReadCase cases[] = {
        {"min is stored as a magnitude", "[channel1]\nmin=-100\n", 0,
         [] { return Model.limits[0].min == 100; }},
        {"inverted source", "[mixer]\nsrc=!AIL\n", 0, [] { return Model.mixers[0].src == (SRC_INVERT | 1); }},
        {"lower case and underscore", "[mixer]\nsrc=rud_dr1\n", 0, [] { return Model.mixers[0].src == 10; }},
        {"stick names and aliases", "[mixer]\nsrc=LEFT_H\n[mixer]\nsrc=GEAR\n[mixer]\nsrc=DR0\n", 0,
         [] { return Model.mixers[0].src == 4 && Model.mixers[1].src == 16 && Model.mixers[2].src == 13; }},
        {"an unknown source starts no line", "[mixer]\nsrc=AIL\n[mixer]\nsrc=Wing\ndest=Ch4\n", 0,
         [] { return Model.mixers[1].src == 0 && Model.mixers[0].dest == 3; }},
        {"keys before any line are ignored", "[mixer]\ndest=Ch4\nscalar=10\n", 0,
         [] { return Model.mixers[0].src == 0 && Model.mixers[0].dest == 0; }},
        {"a dest that is no channel is refused", "[mixer]\nsrc=AIL\ndest=Ch4\ndest=PPM1\ndest=AIL\n", 4,
         [] { return Model.mixers[0].dest == 3; }},
        {"points stop at a non-number", "[mixer]\nsrc=AIL\npoints=1,2,3\npoints=10,-20,x,40\n", 0,
         [] {
             // The second list overwrites 10 and -20 and ends at "x". The third point therefore
             // keeps its 3 from the first list, and the 40 after the "x" is not looked at, so the
             // fourth stays 0.
             const int8_t* p = Model.mixers[0].curve.points;
             return p[0] == 10 && p[1] == -20 && p[2] == 3 && p[3] == 0;
         }},
        {"an empty point reads 0 and the list goes on", "[mixer]\nsrc=AIL\npoints=1,2,3,4\npoints=10,,20\n",
         0,
         [] {
             // The gap between the two commas counts as a point with value 0, so 20 lands in the
             // third place. The list ends there, and the fourth point keeps its earlier 4.
             const int8_t* p = Model.mixers[0].curve.points;
             return p[0] == 10 && p[1] == 0 && p[2] == 20 && p[3] == 4;
         }},
        {"empty trim values read 0", "[trim1]\nsrc=AIL\nvalue=1,2,3,4,5,6\nvalue=,7,,8\n", 0,
         [] {
             // A leading comma is an empty first value, so ",7,,8" reads as 0, 7, 0, 8. The fifth
             // value was not in the second list and keeps its 5.
             const int8_t* v = Model.trims[0].value;
             return v[0] == 0 && v[1] == 7 && v[2] == 0 && v[3] == 8 && v[4] == 5;
         }},
        {"points clamp to 8 bits", "[mixer]\nsrc=AIL\npoints=300,-300,99999999999999999999\n", 0,
         [] {
             // The range is symmetric: -300 gives -127 and not -128. The twenty-digit number must
             // saturate as well, not wrap into some small value.
             const int8_t* p = Model.mixers[0].curve.points;
             return p[0] == 127 && p[1] == -127 && p[2] == 127;
         }},
        {"channel 17 is ignored", "[channel17]\nmax=10\nanything=1\n", 0, [] { return true; }},
        {"channel 0 is refused", "[channel0]\nmax=10\n", 2, [] { return true; }},
        {"channel -1 is refused", "[channel-1]\nmax=10\n", 2, [] { return Model.limits[0].max == 150; }},
        {"channel x is refused", "[channelx]\nmax=10\n", 2, [] { return true; }},
        {"unknown channel key", "[channel2]\nwidth=3\n", 2, [] { return true; }},
        {"failsafe off", "[channel2]\nfailsafe=20\nfailsafe=OFF\n", 0,
         [] { return Model.limits[1].failsafe == 20 && !(Model.limits[1].flags & CH_FAILSAFE_EN); }},
        {"values are truncated to their field", "[channel2]\nmax=300\nsubtrim=70000\n", 0,
         [] { return Model.limits[1].max == 44 && Model.limits[1].subtrim == static_cast<int16_t>(70000); }},
        {"long digit strings do not overflow",
         "permanent_timer=99999999999999999999\n[radio]\nfixed_id=-99999999999999\n", 0,
         [] { return Model.permanent_timer == INT32_MAX && Model.fixed_id == INT32_MIN; }},
        {"num_channels above 16 is clamped", "[radio]\nnum_channels=12\nnum_channels=40\n", 0,
         [] { return Model.num_channels == 16; }},
        {"a negative num_channels is 0", "[radio]\nnum_channels=12\nnum_channels=-1\n", 0,
         [] { return Model.num_channels == 0; }},
        {"unknown protocol and power are ignored", "[radio]\nprotocol=Carrier pigeon\ntx_power=1W\n", 0,
         [] { return Model.protocol == 0 && Model.tx_power == TXPOWER_150mW; }},
        {"unknown radio key", "[radio]\nfrequency=2400\n", 2, [] { return true; }},
        {"the name is cut to 22", "name=abcdefghijklmnopqrstuvwxyz\n", 0,
         [] { return strcmp(Model.name, "abcdefghijklmnopqrstuv") == 0; }},
        {"virtual channel names are cut to 9", "[virtchan10]\nname=Throttle hold\ntemplate=complex\n", 0,
         [] {
             // Nine characters of "Throttle hold" are "Throttle" and a blank, and the blank is
             // dropped as well. Virtual channels follow the 16 outputs in templates, so virtchan10
             // is index 16 + 9 = 25.
             return strcmp(Model.virtname[9], "Throttle") == 0 &&
                    Model.templates[25] == MIXERTEMPLATE_COMPLEX;
         }},
        {"an unknown model type is refused", "type=glider\ntype=multi\n", 1,
         [] { return Model.type == MODELTYPE_MULTI; }},
        {"unknown top-level key", "colour=red\ntemplate=anything\nautomap=1\n", 1, [] { return true; }},
        {"unknown section", "[wings]\nspan=2\n", 2, [] { return true; }},
        {"ppm map before a mode is a source", "[ppm-in]\nmap1=Ch3\nmode=channel\nmap2=Ch3\nmap3=AIL\n", 0,
         [] { return Model.ppm_map[0] == 25 && Model.ppm_map[1] == 2 && Model.ppm_map[2] == -1; }},
        {"ppm map numbers 1 to 8", "[ppm-in]\nmap0=Ch1\nmap9=Ch1\n", 2, [] { return true; }},
        {"ppm count is masked from the mode bits", "[ppm-in]\nmode=stick\nnum_channels=70\n", 0,
         [] { return Model.ppm_in_setup == ((PPM_IN_TRAIN2 << 6) | 6); }},
        {"trim switch", "[trim1]\nsrc=AIL\nswitch=FMODE\n[trim2]\nsrc=AIL\nswitch=Ch3\n", 0,
         [] { return Model.trims[0].sw == 20 && Model.trims[1].sw == 25; }},
        {"any source and an inverted switch as a trim switch",
         "[trim1]\nswitch=PPM8\n[trim2]\nswitch=!GEAR\n", 0,
         [] { return Model.trims[0].sw == 56 && Model.trims[1].sw == (SRC_INVERT | 15); }},
        {"trim buttons by name", "[trim1]\npos=trim_r+\nneg=Exit\n", 0,
         [] { return Model.trims[0].pos == 12 && Model.trims[0].neg == 18; }},
        {"trim 11 is ignored, trim 0 refused", "[trim11]\nsrc=AIL\n[trim0]\nsrc=AIL\n", 4,
         [] { return true; }},
        {"inversion bits of the swash are only set", "[swash]\nele_inv=1\nele_inv=0\nail_inv=1\n", 0,
         [] { return Model.swash_invert == 0x03; }},
        {"timer 5 is ignored", "[timer5]\ntype=countdown\n[timer4]\ntype=cntdn-prop\n", 0,
         [] { return Model.timers[3].type == TIMER_COUNTDOWN_PROP; }},
        {"above sets the below bit", "[telemalarm3]\nabove=1\n[telemalarm2]\nabove=1\nabove=0\n", 0,
         [] { return Model.telem_alarm_below == 0x04; }},
        {"an unknown telemetry name is refused", "[telemalarm1]\nsource=Speed of light\n", 2,
         [] { return Model.telem_alarm[0] == 0; }},
        {"telemalarm 7 ignored", "[telemalarm7]\nsource=nonsense\n", 0, [] { return true; }},
        {"unknown datalog names are ignored", "[datalog]\nrate=2 sec\nsource=Nothing\nsource=ch2\n", 0,
         [] { return Model.datalog.rate == 0 && Model.datalog.source[85 / 8] == 0x20; }},
        {"safety by source name", "[safety]\nAuto=max\nrud_dr0=zero\nAIL=sideways\n", 0,
         [] { return Model.safety[0] == 3 && Model.safety[9] == 2 && Model.safety[1] == 0; }},
        {"safety of an unknown or inverted source is refused", "[safety]\nWing=min\n!AIL=min\n", 2,
         [] { return Model.safety[0] == 0 && Model.safety[1] == 0; }},
        {"a plain icon name", "icon=heli.pbm\n", 0,
         [] { return strcmp(Model.icon, "modelico/heli.pbm") == 0; }},
        {"an icon with directories is refused", "icon=../tx.ini\nicon=media/noicon.pbm\n", 1,
         [] { return Model.icon[0] == 0; }},
        {"an icon that does not fit is refused", "icon=averyverylongname.pbm\n", 1,
         [] { return Model.icon[0] == 0; }},
        {"layout elements take the next free slot", "[gui-66x26]\nModel=30,3\nBattery=56,0\nH-trim=6,23,4\n",
         0,
         [] {
             // Elements are stored in file order whatever their type, and the fourth slot must
             // still be empty. For a trim bar the third number goes to src, here 4.
             const auto& e = Model.layout.elem;
             return e[0].type == ELEM_MODELICO && e[1].type == ELEM_BATTERY && e[2].type == ELEM_HTRIM &&
                    e[2].src == 4 && e[2].x == 6 && e[2].y == 23 && e[3].x == 0;
         }},
        {"a trim bar beyond the trims is refused", "[gui-66x26]\nV-trim=1,4,11\nV-trim=1,4,-1\n", 2,
         [] { return Model.layout.elem[0].x == 0; }},
        {"an element without two numbers is ignored", "[gui-66x26]\nModel=30\nBattery=x\n", 0,
         [] { return Model.layout.elem[0].x == 0; }},
        {"coordinates keep their low 9 bits", "[gui-66x26]\nBattery=513,1030\n", 0,
         [] { return Model.layout.elem[0].x == 1 && Model.layout.elem[0].y == 6; }},
        {"element names by map comparison", "[gui-66x26]\nSMALL-BOX=1,2,timer4\nbargraph=3,4,AIL\n", 0,
         [] { return Model.layout.elem[0].src == 4 && Model.layout.elem[1].src == 0; }},
        {"quick pages in any gui section, elements only in ours",
         "[gui-128x64]\nquickpage2=Model setup\nBattery=1,1\nother=1\n", 0,
         [] { return Model.layout.quickpage[1] == 14 && Model.layout.elem[0].x == 0; }},
        {"quick page numbers 1 to 4", "[gui-66x26]\nquickpage5=Mixer\nquickpage0=Mixer\nquickpage1=Nowhere\n",
         2, [] { return true; }},
        {"unknown layout key", "[gui-66x26]\nClock=1,2\n", 2, [] { return true; }},
    };
    // parse has to come before check in each turn, since it resets the model and then fills it.
    // That reset also keeps the rows independent, so they can be reordered or extended freely.
    for (const ReadCase& c : cases) {
        EXPECT_EQ(parse(c.text), c.result) << c.what;
        EXPECT_TRUE(c.check()) << c.what;
    }
}

TEST_F(ModelFile, WhatTheWriterWritesTheReaderTakes) {
    // A PPM map read before its mode line holds source numbers, which are no
    // channel indexes; and a name cut at 22 characters must not end in a blank.
    const char* inputs[] = {
        "[ppm-in]\nmap1=Ch1\nmap2=PPM1\nmode=channel\n",
        "name=Defn of a model whose file has no layout\n",
    };
    for (const char* input : inputs) {
        const std::string written = round_trip(input);
        EXPECT_EQ(parse(written), 0) << written;
        EXPECT_EQ(round_trip(written), written);
    }
}

TEST_F(ModelFile, InvertedSwitchesSetOnTheScreensSurviveASave) {
    write_file("models/model5.ini", kReference);
    CONFIG_ReadModel(5);
    // The bit is set in the record directly, as a screen would do it, so the writer meets a value
    // that did not come from the reader.
    Model.trims[1].sw |= SRC_INVERT;  // the trim screen keeps a switch's inversion
    const Trim trim = Model.trims[1];
    ASSERT_EQ(CONFIG_WriteModel(5), 1);
    EXPECT_NE(read_file("models/model5.ini").find("switch=!FMODE\n"), std::string::npos);
    CONFIG_ReadModel(5);
    // Compares the complete trim, so source, buttons, step and the six values must survive along
    // with the inverted switch.
    EXPECT_EQ(memcmp(&trim, &Model.trims[1], sizeof(trim)), 0);
    EXPECT_FALSE(CONFIG_IsModelChanged());
}

TEST_F(ModelFile, OutOfRangeCountsAndEmptyPointsSurviveARoundTrip) {
    // The limits must already hold in the record, since the writer's output is what is examined.
    // For the PPM input 70 is 64 + 6: the 64 would spill into the mode bits, so the count is
    // masked to 6 and mode=stick stays intact.
    const std::string out = round_trip(
        "name=Counts\n[radio]\nprotocol=DEVO\nnum_channels=40\n[ppm-in]\nmode=stick\nnum_channels=70\n"
        "[channel1]\ntemplate=complex\n[mixer]\nsrc=AIL\ndest=Ch1\ncurvetype=3point\npoints=10,,20\n");
    EXPECT_NE(out.find("num_channels=16\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[ppm-in]\nmode=stick\nnum_channels=6\n"), std::string::npos) << out;
    EXPECT_NE(out.find("points=10,0,20\n"), std::string::npos) << out;
}

TEST_F(ModelFile, The28thElementIsIgnored) {
    std::string text = "[gui-66x26]\n";
    // The x values run from 1 to NUM_ELEMS + 1. Starting at 1 keeps each element distinct from an
    // empty slot, whose x is 0, and lets x tell which line of the text filled a slot.
    for (int i = 0; i < NUM_ELEMS + 1; i++) text += "Battery=" + std::to_string(i + 1) + ",1\n";
    EXPECT_EQ(parse(text), 0);
    // The last slot must hold the element with x equal to NUM_ELEMS. If the surplus line had
    // overwritten it, x would be one higher; the line is dropped without being refused.
    EXPECT_EQ(Model.layout.elem[NUM_ELEMS - 1].x, static_cast<uint32_t>(NUM_ELEMS));
}

TEST_F(ModelFile, The105thMixerStartsNoLine) {
    std::string text = "[channel1]\ntemplate=complex\n";
    // The scalar numbers the sections so that the owner of a slot can be recognised. With 104
    // lines the last regular section writes 103 % 100 = 3 and the surplus one writes 4.
    for (int i = 0; i < NUM_MIXERS + 1; i++)
        text += "[mixer]\nsrc=AIL\ndest=Ch1\nscalar=" + std::to_string(i % 100) + "\n";
    EXPECT_EQ(parse(text), 0);
    EXPECT_EQ(used_mixers(), NUM_MIXERS);
    // When the table is full, the surplus src starts no new line, but the current line stays the
    // last one and takes the keys that follow. The 3 is therefore replaced by 4.
    EXPECT_EQ(Model.mixers[NUM_MIXERS - 1].scalar,
              NUM_MIXERS % 100);  // the last section's keys went to line 104
}

// Two reasons for removal meet here. Ch2 has a mixer but no template, and Ch3 has a cyclic
// template, whose output does not come from mixer lines. The remaining AIL line is the one whose
// channel has a template that uses it.
TEST_F(ModelFile, MixersOfChannelsWithoutATemplateAreDropped) {
    write_file("models/model5.ini",
               "[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n"
               "[mixer]\nsrc=ELE\ndest=Ch2\n"
               "[channel3]\ntemplate=cyclic1\n[mixer]\nsrc=THR\ndest=Ch3\n");
    CONFIG_ReadModel(5);
    EXPECT_EQ(used_mixers(), 1);
    EXPECT_EQ(Model.mixers[0].src, 1);
}

// Loading sorts the lines by destination: ELE for Ch2 comes first in the file but ends up last.
// AIL and RUD both go to Ch1 and keep their order from the file, which matters because later lines
// of a channel can build on earlier ones.
TEST_F(ModelFile, MixersAreOrderedBySlot) {
    write_file("models/model5.ini",
               "[channel2]\ntemplate=simple\n[channel1]\ntemplate=complex\n"
               "[mixer]\nsrc=ELE\ndest=Ch2\n[mixer]\nsrc=AIL\ndest=Ch1\n[mixer]\nsrc=RUD\ndest=Ch1\n");
    CONFIG_ReadModel(5);
    ASSERT_EQ(used_mixers(), 3);
    EXPECT_EQ(Model.mixers[0].src, 1);
    EXPECT_EQ(Model.mixers[1].src, 4);
    EXPECT_EQ(Model.mixers[2].src, 2);
}

TEST_F(ModelFile, AutomapMovesChannelsToTheProtocolsOrder) {
    // Elevator first in the file; DSM2 wants the throttle first.
    write_file("models/model5.ini",
               "automap=1\n[radio]\nprotocol=DSM2\n"
               "[channel1]\ntemplate=simple\n[mixer]\nsrc=ELE\ndest=Ch1\n"
               "[channel3]\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch3\n");
    CONFIG_ReadModel(5);
    ASSERT_EQ(used_mixers(), 2);
    // The lines are in destination order after the move too, so the throttle is now the first
    // entry although it came second in the file.
    EXPECT_EQ(Model.mixers[0].src, 3);  // THR now on Ch1
    EXPECT_EQ(Model.mixers[0].dest, 0);
    EXPECT_EQ(Model.mixers[1].src, 2);  // ELE on Ch3
    EXPECT_EQ(Model.mixers[1].dest, 2);
}

TEST_F(ModelFile, ALayoutIsReadFromALayoutOrAModelFile) {
    write_file("models/model5.ini", kReference);
    CONFIG_ReadModel(5);
    write_file("layout/other.ini", "name=Other\n[gui-66x26]\nTxPower=1,1\nquickpage4=Timers\n");
    EXPECT_EQ(CONFIG_ReadLayout("layout/other.ini"), 1);
    EXPECT_EQ(Model.layout.elem[0].type, ELEM_TXPOWER);
    // The earlier layout had many more elements. It must be cleared before the new file is read,
    // or the old ones would remain behind the single new one; the same goes for the quick pages.
    EXPECT_EQ(Model.layout.elem[1].x, 0u);
    EXPECT_EQ(Model.layout.quickpage[0], 0);
    EXPECT_EQ(Model.layout.quickpage[3], 15);
    // A model file: every other section is passed over.
    EXPECT_EQ(CONFIG_ReadLayout("models/model5.ini"), 1);
    EXPECT_EQ(Model.layout.elem[0].type, ELEM_BIGBOX);
    EXPECT_EQ(Model.layout.quickpage[2], 13);
    // A missing file gives 0, but the old layout has been cleared by then, as the next line shows.
    // A caller that wants to keep the layout has to save it beforehand.
    EXPECT_EQ(CONFIG_ReadLayout("layout/missing.ini"), 0);
    EXPECT_EQ(Model.layout.elem[0].x, 0u);
}

TEST_F(ModelFile, ATemplateReplacesOnlyTheMixing) {
    write_file("models/model5.ini", kReference);
    CONFIG_ReadModel(5);
    // The reference has three trims, a swash type and changed limits, while this template sets one
    // channel and one trim. Whatever belongs to the mixing and is not named here must therefore
    // return to its default.
    write_file("template/simple.ini",
               "template=Simple\n[channel4]\ntemplate=simple\n[mixer]\nsrc=RUD\ndest=Ch4\n"
               "[trim1]\nsrc=RUD\n");
    ASSERT_EQ(CONFIG_ReadTemplate("simple.ini"), 1);
    EXPECT_STREQ(Model.name, "Round Trip");
    EXPECT_EQ(Model.protocol, PROTOCOL_DEVO);
    EXPECT_EQ(Model.timers[0].type, TIMER_COUNTDOWN);
    EXPECT_EQ(Model.layout.elem[0].type, ELEM_BIGBOX);
    EXPECT_EQ(used_mixers(), 1);
    EXPECT_EQ(Model.mixers[0].src, 4);
    EXPECT_EQ(Model.mixers[0].scalar, 100);
    EXPECT_EQ(Model.mixers[0].flags & MIXER_USETRIM, MIXER_USETRIM);
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_NONE);
    EXPECT_EQ(Model.templates[3], MIXERTEMPLATE_SIMPLE);
    // The reference had set 120 for this channel. Likewise ail_mix at the end goes from 50 back to
    // 60, and the second trim disappears.
    EXPECT_EQ(Model.limits[0].max, 150);  // limits back to their defaults
    EXPECT_EQ(Model.trims[0].src, 4);
    EXPECT_EQ(Model.trims[1].src, 0);
    EXPECT_EQ(Model.swash_type, SWASH_TYPE_NONE);
    EXPECT_EQ(Model.ail_mix, 60);
}

TEST_F(ModelFile, AFailedTemplateLeavesTheModelAsItWas) {
    write_file("models/model5.ini", kReference);
    CONFIG_ReadModel(5);
    // A copy of the complete record, so the comparisons also notice changes in parts that have
    // nothing to do with mixing.
    const ModelConfig before = Model;
    EXPECT_EQ(CONFIG_ReadTemplate("missing.ini"), 0);
    EXPECT_EQ(memcmp(&before, &Model, sizeof(Model)), 0);
    // The lines before wingspan are valid and would change channel 1. One refused line is enough
    // to discard them, so a template is applied completely or not at all.
    write_file("template/bad.ini", "[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\nwingspan=2\n");
    EXPECT_EQ(CONFIG_ReadTemplate("bad.ini"), 0);
    EXPECT_EQ(memcmp(&before, &Model, sizeof(Model)), 0);
    // The path leads to a file that exists and is a readable model. It is the directory part of
    // the name that makes the call fail.
    EXPECT_EQ(CONFIG_ReadTemplate("../models/model5.ini"), 0);
}

TEST_F(ModelFile, TemplatesByIndexCountOnlyIniFiles) {
    CONFIG_ReadModel(5);
    EXPECT_EQ(CONFIG_ReadTemplateByIndex(1), 0);  // no directory
    write_file("template/readme.txt", "not a template\n");
    // The upper-case extension counts as well. The index starts at 1, and since readme.txt is
    // skipped, index 2 finds nothing although the directory holds two files.
    write_file("template/only.INI", "[channel2]\ntemplate=simple\n");
    EXPECT_EQ(CONFIG_ReadTemplateByIndex(1), 1);
    EXPECT_EQ(Model.templates[1], MIXERTEMPLATE_SIMPLE);
    EXPECT_EQ(CONFIG_ReadTemplateByIndex(2), 0);
}

TEST_F(ModelFile, ResetReadsTheDefaultModelUnderTheCurrentNumber) {
    write_file("models/default.ini", "name=Default\n[radio]\nprotocol=DEVO\n");
    // The two files differ in name and type so that the source of each value can be told. The name
    // Model4 comes from the number, not from name=Default, and the type falls back from plane to
    // heli because default.ini does not give one.
    write_file("models/model4.ini", kReference);
    CONFIG_ReadModel(4);
    CONFIG_ResetModel();
    EXPECT_EQ(Transmitter.current_model, 4);
    EXPECT_STREQ(Model.name, "Model4");
    EXPECT_EQ(Model.protocol, PROTOCOL_DEVO);
    EXPECT_EQ(Model.type, MODELTYPE_HELI);
    CONFIG_SaveModelIfNeeded();
    EXPECT_NE(read_file("models/model4.ini").find("name=Model4\n"), std::string::npos);
    // After a reset the save goes to the current number. Had the number stayed at 0 from reading
    // the default file, this file would have been overwritten.
    EXPECT_EQ(read_file("models/default.ini"), "name=Default\n[radio]\nprotocol=DEVO\n");
}

TEST_F(ModelFile, SavingWritesOnlyAChangedModel) {
    write_file("models/model5.ini", kReference);
    CONFIG_ReadModel(5);
    // The file is removed as a probe: if the save wrote an unchanged model, it would appear again.
    fs::remove("models/model5.ini");
    CONFIG_SaveModelIfNeeded();
    EXPECT_FALSE(fs::exists("models/model5.ini"));
    Model.limits[3].speed = 7;
    EXPECT_TRUE(CONFIG_IsModelChanged());
    CONFIG_SaveModelIfNeeded();
    EXPECT_NE(read_file("models/model5.ini").find("[channel4]\nspeed=7\n"), std::string::npos);
    EXPECT_FALSE(CONFIG_IsModelChanged());
}

// Both numbers are tried, because a model number alone must not make a save happen. Without a
// loaded model the save would write initial values over a user's file.
TEST_F(ModelFile, NothingIsSavedBeforeAModelWasLoaded) {
    // USB mode: the power goes off before anything was read.
    Transmitter.current_model = 0;
    CONFIG_SaveModelIfNeeded();
    Transmitter.current_model = 1;
    CONFIG_SaveModelIfNeeded();
    EXPECT_FALSE(fs::exists("models/default.ini"));
    EXPECT_FALSE(fs::exists("models/model1.ini"));
}

TEST_F(ModelFile, AFailedSaveLeavesTheOldFileWholeAndIsRetried) {
    write_file("models/model5.ini", kReference);
    CONFIG_ReadModel(5);
    Model.limits[3].speed = 7;
    {
        // The reference is longer than 200 bytes, so the write breaks off part way. The braces end
        // the limit before the retry further down, which has to succeed.
        FileSizeLimit full(200);
        EXPECT_EQ(CONFIG_WriteModel(5), 0);
        CONFIG_SaveModelIfNeeded();
    }
    EXPECT_EQ(read_file("models/model5.ini"), kReference);
    // The new text goes to a temporary file first, which is why the old model is still whole. The
    // remains of the failed attempt must be removed, and the change stays pending so that a later
    // save tries again.
    EXPECT_FALSE(fs::exists("models/save.tmp"));
    EXPECT_TRUE(CONFIG_IsModelChanged());
    CONFIG_SaveModelIfNeeded();
    EXPECT_NE(read_file("models/model5.ini").find("[channel4]\nspeed=7\n"), std::string::npos);
}

TEST_F(ModelFile, AModelThatCannotBeCreatedIsReported) {
    CONFIG_ReadModel(5);
    // Here the file cannot even be opened, unlike the case above where writing breaks off. A
    // failure must not clear the pending change; once the directory is back, the same call has to
    // store the model.
    fs::remove_all("models");
    EXPECT_EQ(CONFIG_WriteModel(5), 0);
    CONFIG_SaveModelIfNeeded();  // still pending
    EXPECT_TRUE(CONFIG_IsModelChanged());
    fs::create_directories("models");
    CONFIG_SaveModelIfNeeded();
    EXPECT_TRUE(fs::exists("models/model5.ini"));
}

TEST_F(ModelFile, IconNames) {
    // Sized like the field in the model, because the limit counts the stored path.
    // "abcdefghij.pbm" has 14 characters and "modelico/" adds 9, making 23 plus the terminator;
    // one letter more is refused. Two dots in a row are refused anywhere in the name, even in
    // "a..b".
    char icon[sizeof(Model.icon)];
    const struct {
        const char* name;
        int ok;
    } cases[] = {
        {"heli.pbm", 1}, {"abcdefghij.pbm", 1}, {"abcdefghijk.pbm", 0}, {"", 0}, {"x/y.pbm", 0},
        {"..", 0},       {"a..b", 0},           {"back\\slash", 0},
    };
    for (const auto& c : cases) {
        // The marker shows whether a refused name touched the buffer. Callers can pass the model's
        // own field and keep the old icon on failure.
        strcpy(icon, "unchanged");
        EXPECT_EQ(CONFIG_ParseIconName(icon, c.name), c.ok) << c.name;
        if (c.ok)
            EXPECT_EQ(std::string(icon), std::string("modelico/") + c.name);
        else
            EXPECT_STREQ(icon, "unchanged");
    }
}

TEST_F(ModelFile, TheCurrentIcon) {
    CONFIG_ReadModel(5);
    // The icon is chosen in steps: without a name in the model it follows the type, with a name
    // whose file is missing it is noicon.pbm, and once the file exists it is the named one.
    Model.type = MODELTYPE_MULTI;
    EXPECT_STREQ(CONFIG_GetCurrentIcon(), "modelico/multi.pbm");
    strcpy(Model.icon, "modelico/mine.pbm");
    EXPECT_STREQ(CONFIG_GetCurrentIcon(), "media/noicon.pbm");
    write_file("modelico/mine.pbm", "P4\n8 1\n\xff");
    EXPECT_STREQ(CONFIG_GetCurrentIcon(), "modelico/mine.pbm");
    EXPECT_STREQ(CONFIG_GetIcon(MODELTYPE_HELI), "modelico/heli.pbm");
    EXPECT_STREQ(CONFIG_GetIcon(MODELTYPE_PLANE), "modelico/plane.pbm");
    // A type outside the known ones gets the helicopter icon, so the lookup does not depend on a
    // valid type. An unknown type name in the last line gives 0 in the same spirit.
    EXPECT_STREQ(CONFIG_GetIcon(7), "modelico/heli.pbm");
    EXPECT_EQ(CONFIG_ParseModelType("PLANE"), 1);
    EXPECT_EQ(CONFIG_ParseModelType("multi"), 2);
    EXPECT_EQ(CONFIG_ParseModelType("glider"), 0);
}

}  // namespace
