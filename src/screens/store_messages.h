// The device screens' changes to the database. Each shows a failure in the
// main window with the program's messages and waits for a key.
#pragma once

#include "domain/record.h"

namespace harnex {

// Stores the record at its sorted place.
void db_insert_record(const device_record& record);
// Replaces the stored record (index as the picker gave it, bytes as read
// then) by the edited one at the edited one's sorted place. When another
// copy of the program changed or removed the record meanwhile, nothing is
// stored and the user is told so. True when the file was changed.
bool db_replace_record(int index, const device_record& stored, const device_record& edited);
// Removes the stored record, found the same way.
bool db_delete_record(int index, const device_record& stored);

}  // namespace harnex
