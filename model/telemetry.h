// Telemetry values, names and the model's telemetry alarms.
#pragma once

void TELEMETRY_Alarm();
