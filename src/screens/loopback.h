// The loopback plug's page for the device on the display.
#pragma once

#include "domain/record.h"

namespace harnex {

// The plug's page for the record in the window, in DB25 numbers first,
// above a row that says what the last print did and the closing line. F1
// shows the display's help, L or l steps through the connectors the record
// fits (the bell when it fits only DB25, or when there is no plug to
// number), P or p prints the page; the first other key ends the page and
// is returned.
int show_loopback_plug(const device_record& record, int window);

}  // namespace harnex
