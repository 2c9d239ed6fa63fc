// A file's access list as a test reads and sets it: in short text with numbers for names
// ("u::rw-,u:1000:r--,g::---,m::r--,o::---"), as libacl writes and reads it.
#pragma once

#include <acl/libacl.h>
#include <sys/acl.h>

#include <string>

namespace access_list_text {

// The file's access list ("(none)" when it cannot be read); a file without one of its own gives
// the three entries of its mode.
inline std::string Of(const std::string& path) {
    acl_t list = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    if (!list) return "(none)";
    char* text = acl_to_any_text(list, nullptr, ',', TEXT_ABBREVIATE | TEXT_NUMERIC_IDS);
    std::string result = text ? text : "";
    acl_free(text);
    acl_free(list);
    return result;
}

// Gives the file (or, with ACL_TYPE_DEFAULT, the folder's new files) the list; false when the list
// does not read or the file system takes none.
inline bool Set(const std::string& path, const char* text, acl_type_t type = ACL_TYPE_ACCESS) {
    acl_t list = acl_from_text(text);
    const bool set = list && acl_set_file(path.c_str(), type, list) == 0;
    if (list) acl_free(list);
    return set;
}

}  // namespace access_list_text
