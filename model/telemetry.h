// Telemetry values, names and the model's telemetry alarms. Protocols write
// received values into `Telemetry` and mark them with TELEMETRY_SetUpdated;
// screens, alarms and the data logger read them.
#pragma once

#include <cstddef>
#include <cstdint>

// Telemetry kinds as protocols report them (CMD_TELEMETRY_TYPE) and as
// TELEMETRY_Type answers.
enum TelemetryType : int { TELEM_FRSKY = 0, TELEM_DEVO = 1, TELEM_DSM = 2 };

constexpr int TELEM_VALUES = 59;  // value[] entries, index 0 unused
constexpr int TELEM_DEVO_LAST = 9;
constexpr int TELEM_FRSKY_LAST = 23;
constexpr int TELEM_DSM_LAST = 58;

// Value numbers of the GPS fields, the same for every kind.
enum TelemetryGps : int {
    TELEM_GPS_LAT = 59,
    TELEM_GPS_LONG,
    TELEM_GPS_ALT,
    TELEM_GPS_SPEED,
    TELEM_GPS_TIME,
    TELEM_GPS_HEADING,
    TELEM_GPS_SATCOUNT,
    TELEM_GPS_LAST = TELEM_GPS_SATCOUNT,
};

// DEVO kind value numbers.
enum TelemetryDevo : int {
    TELEM_DEVO_VOLT1 = 1,
    TELEM_DEVO_VOLT2,
    TELEM_DEVO_VOLT3,
    TELEM_DEVO_TEMP1,
    TELEM_DEVO_TEMP2,
    TELEM_DEVO_TEMP3,
    TELEM_DEVO_TEMP4,
    TELEM_DEVO_RPM1,
    TELEM_DEVO_RPM2,
};

// FrSky kind value numbers.
enum TelemetryFrsky : int {
    TELEM_FRSKY_RSSI = 1,
    TELEM_FRSKY_VOLT1,
    TELEM_FRSKY_VOLT2,
    TELEM_FRSKY_VOLT3,
    TELEM_FRSKY_LQI,
    TELEM_FRSKY_LRSSI,
    TELEM_FRSKY_VOLTA,
    TELEM_FRSKY_TEMP1,
    TELEM_FRSKY_TEMP2,
    TELEM_FRSKY_RPM,
    TELEM_FRSKY_MIN_CELL,
    TELEM_FRSKY_ALL_CELL,
    TELEM_FRSKY_CELL1,
    TELEM_FRSKY_CELL2,
    TELEM_FRSKY_CELL3,
    TELEM_FRSKY_CELL4,
    TELEM_FRSKY_CELL5,
    TELEM_FRSKY_CELL6,
    TELEM_FRSKY_FUEL,
    TELEM_FRSKY_CURRENT,
    TELEM_FRSKY_ALTITUDE,
    TELEM_FRSKY_VARIO,
    TELEM_FRSKY_DISCHARGE,
};

// DSM kind value numbers.
enum TelemetryDsm : int {
    TELEM_DSM_FLOG_FADESA = 1,
    TELEM_DSM_FLOG_FADESB,
    TELEM_DSM_FLOG_FADESL,
    TELEM_DSM_FLOG_FADESR,
    TELEM_DSM_FLOG_FRAMELOSS,
    TELEM_DSM_FLOG_HOLDS,
    TELEM_DSM_FLOG_VOLT1,
    TELEM_DSM_FLOG_VOLT2,
    TELEM_DSM_FLOG_RPM1,
    TELEM_DSM_FLOG_TEMP1,
    TELEM_DSM_AMPS1,
    TELEM_DSM_PBOX_VOLT1,
    TELEM_DSM_PBOX_VOLT2,
    TELEM_DSM_PBOX_CAPACITY1,
    TELEM_DSM_PBOX_CAPACITY2,
    TELEM_DSM_PBOX_ALARMV1,
    TELEM_DSM_PBOX_ALARMV2,
    TELEM_DSM_PBOX_ALARMC1,
    TELEM_DSM_PBOX_ALARMC2,
    TELEM_DSM_AIRSPEED,
    TELEM_DSM_ALTITUDE,
    TELEM_DSM_ALTITUDE_MAX,
    TELEM_DSM_GFORCE_X,
    TELEM_DSM_GFORCE_Y,
    TELEM_DSM_GFORCE_Z,
    TELEM_DSM_GFORCE_XMAX,
    TELEM_DSM_GFORCE_YMAX,
    TELEM_DSM_GFORCE_ZMAX,
    TELEM_DSM_GFORCE_ZMIN,
    TELEM_DSM_JETCAT_STATUS,
    TELEM_DSM_JETCAT_THROTTLE,
    TELEM_DSM_JETCAT_PACKVOLT,
    TELEM_DSM_JETCAT_PUMPVOLT,
    TELEM_DSM_JETCAT_RPM,
    TELEM_DSM_JETCAT_TEMPEGT,
    TELEM_DSM_JETCAT_OFFCOND,
    TELEM_DSM_RXPCAP_AMPS,
    TELEM_DSM_RXPCAP_CAPACITY,
    TELEM_DSM_RXPCAP_VOLT,
    TELEM_DSM_FPCAP_AMPS,
    TELEM_DSM_FPCAP_CAPACITY,
    TELEM_DSM_FPCAP_TEMP,
    TELEM_DSM_VARIO_ALTITUDE,
    TELEM_DSM_VARIO_CLIMBRATE1,
    TELEM_DSM_VARIO_CLIMBRATE2,
    TELEM_DSM_VARIO_CLIMBRATE3,
    TELEM_DSM_VARIO_CLIMBRATE4,
    TELEM_DSM_VARIO_CLIMBRATE5,
    TELEM_DSM_VARIO_CLIMBRATE6,
    TELEM_DSM_ESC_AMPS1,
    TELEM_DSM_ESC_AMPS2,
    TELEM_DSM_ESC_VOLT1,
    TELEM_DSM_ESC_VOLT2,
    TELEM_DSM_ESC_TEMP1,
    TELEM_DSM_ESC_TEMP2,
    TELEM_DSM_ESC_RPM,
    TELEM_DSM_ESC_THROTTLE,
    TELEM_DSM_ESC_OUTPUT,
};

struct TelemetryData {
    int32_t latitude;   // 1/1000 arc-second (3 600 000 per degree), north positive
    int32_t longitude;  // same unit, east positive
    int32_t altitude;   // mm
    int32_t velocity;   // mm/s
    uint32_t time;      // s 0-5, min 6-11, h 12-16, day 17-21, month 22-25, year-2000 26-31
    uint16_t heading;   // 1/10 degree
    uint8_t satcount;
    int32_t value[TELEM_VALUES];
    uint16_t kind;        // bits 0-1: stored kind (see TELEMETRY_SetType)
    uint32_t updated[3];  // bit n: value n arrived since the flags were last moved
};
extern TelemetryData Telemetry;

// Packs a GPS date and time into TelemetryData::time (fields masked to their widths).
uint32_t TELEMETRY_PackTime(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                            unsigned second);

// Resets the record, the kind and the alarm state (start-up and tests).
void TELEMETRY_Init();
// Back to power-on for the telemetry subsystem (the same as TELEMETRY_Init,
// named as the other subsystems' resets are).
void TELEMETRY_Reset();

int TELEMETRY_Type();
void TELEMETRY_SetType(int type);
int TELEMETRY_GetNumTelemSrc();

// Text results are written into the caller's buffer, which must hold
// TELEM_STR_SIZE bytes; longer texts are cut.
constexpr size_t TELEM_STR_SIZE = 48;

int32_t TELEMETRY_GetValue(int idx);
const char* TELEMETRY_GetValueStr(char* str, unsigned telem);
const char* TELEMETRY_GetValueStrByValue(char* str, unsigned telem, int32_t value);
const char* TELEMETRY_Name(char* str, unsigned telem);
const char* TELEMETRY_ShortName(char* str, unsigned telem);
int32_t TELEMETRY_GetMinValue(unsigned telem);
int32_t TELEMETRY_GetMaxValue(unsigned telem);

void TELEMETRY_SetUpdated(int telem);
// 255 asks whether any value arrived at all.
int TELEMETRY_IsUpdated(int telem);

void TELEMETRY_Alarm();
void TELEMETRY_ResetAlarm(int i);
void TELEMETRY_MuteAlarm();
int TELEMETRY_HasAlarm(int telem);
void TELEMETRY_ResetValues();
// State of alarm i: 0 quiet, 1 sounding, 2 and more muted.
int TELEMETRY_AlarmState(int i);
// Alarm tunes started since TELEMETRY_Init (the monitor's counter).
uint32_t TELEMETRY_AlarmTunes();
