// database.dat: the device records in sorted order, read through a
// 20-record cache and written only by the ordered insertion.
#pragma once

#include "devices/record.h"

namespace harnex {

inline constexpr int cache_records = 20;

// Opens database.dat for update as the program's database stream.
bool db_open();
// A pointer into the cache, valid until the next database call, or null.
// Index -1 empties the cache.
const device_record* db_get_record(int index);
void db_reset_cache();
int db_record_count();
// The order of database.dat: company, product and port, each compared over
// its full width with a to z turned into A to Z. Negative, 0 or positive.
int db_compare_keys(const device_record& a, const device_record& b);
// Stores the record at its sorted place; reports failures in the main window.
void db_insert_record(const device_record& record);

// The file reads of the cache so far and the window the latest one loaded,
// so that tests and measurements can see the refills.
struct cache_reads {
    long count;
    int first;
    int end;
};
cache_reads db_cache_reads();

}  // namespace harnex
