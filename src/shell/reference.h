// Reference documents: the null-modem pages and the plain reference texts.
#pragma once

namespace harnex {

int show_null_modem_pages();
void show_reference_text(const char* file_name, int help_topic);

}  // namespace harnex
