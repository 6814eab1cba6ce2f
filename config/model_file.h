// The model file's reader and writer as the load, save and template code uses
// them.
#pragma once

#include <cstdio>

namespace model_file {

// The INI handler of model and template files. 1 accepted, 0 refused.
int model_ini_handler(void* user, const char* section, const char* name, const char* value);
// The "automap" flag of the file just read: its channels are in the order
// elevator, aileron, throttle, rudder, gear.
void clear_auto_map();
bool auto_map_requested();
// Prints Model in the model file's form.
void write_model(FILE* fh, void* user);

}  // namespace model_file
