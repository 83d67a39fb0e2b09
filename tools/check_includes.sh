#!/bin/sh
# check_includes.sh FILE...: fails (status 1) when an include in one of the
# files could reach past its layer's view: a name with a ".." part, which
# climbs out of a folder, an absolute name, or a computed include (a macro
# in the place of the name). Each such line is told as FILE:LINE: error.
# The build runs this over src/ before it compiles any layer.
[ $# -gt 0 ] || exit 0
exec awk '
    /^[ \t]*#[ \t]*include/ {
        rest = $0
        sub(/^[ \t]*#[ \t]*include[ \t]*/, "", rest)
        opening = substr(rest, 1, 1)
        if (opening == "\"") closing = "\""; else if (opening == "<") closing = ">"; else closing = ""
        name = substr(rest, 2)
        end = index(name, closing)
        if (closing == "" || end == 0) {
            problem = "is not a plain \"name\" or <name>"
        } else {
            name = substr(name, 1, end - 1)
            if (name ~ /^\//)
                problem = "names an absolute path"
            else if (name ~ /(^|\/)\.\.(\/|$)/)
                problem = "climbs out of its folder"
            else
                next
        }
        printf "%s:%d: error: the include %s %s; a layer includes LAYER/HEADER.h, found in its view\n", FILENAME, FNR, rest, problem > "/dev/stderr"
        failed = 1
    }
    END { exit failed }
' "$@"
