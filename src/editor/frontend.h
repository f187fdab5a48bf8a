// The Edit, List and Print front end, main-menu action 0: what to do with
// the selected objects of the instrument's directory or of the memory list,
// the structure tables of the instrument's setup version, the print
// destination, and each object in turn through the editor, with a copy kept
// to undo an abandoned edit and a frame around each printed object.
#pragma once
#include <cstdint>

#include "shell/filedlg.h"

struct chain_link;
struct field_desc;
struct mem_obj;
struct obj_dir;
struct param_rec;
struct type_desc;

// What the front end keeps for the whole program run.
struct FrontEndState {
    int16_t first_call;               // the print destination is not set yet
    char print_path[print_path_size]; // "prn" until print_to first fills it
    char* STN;                        // the tables of the last load
    int16_t* entbl;
    int16_t* extbl;
    type_desc* ohsidx;
    field_desc* OHS;
    int16_t loaded_version; // the setup version they were loaded for, 0 before
};
extern FrontEndState front_end;
void frontend_reset(); // as at the program's start (tests)

// level: the window level of the front end's first window; the memory and
// dev_dir roots by address; device_id -1 when no instrument is identified.
// 0 when the run ended normally or by the operator's choice, else the
// failure's negative code.
int16_t edit_lst_obj(int16_t level, chain_link** memory_root, mem_obj* object_buffer,
                     int16_t bufsize, chain_link** dev_dir_root, int16_t device_id, int16_t host_id,
                     param_rec* table, uint8_t* device_info, int32_t Ramzone);

// What follows one object's edit: the instrument's directory entry marked as
// a RAM object when the edit wrote the object whole, then for an edit left
// with Esc after changes the restore dialogue (the restore copy written back
// over data, and to the instrument when dev_entry is given), for Esc without
// changes "Operator Abort! ". entry describes the object edited. The result
// of the run so far: the editor's, or -27 after either Esc, -598 when the
// restored image could not be written.
int16_t after_edit(int16_t edited, uint8_t* data, const uint8_t* restore, const obj_dir* entry,
                   obj_dir* dev_entry, int16_t* device_id, const uint8_t* device_info,
                   int32_t Ramzone, const char** message);
