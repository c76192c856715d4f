#!/usr/bin/env bash
# The folders are layers, lowest first, and an include only ever runs down them:
#   core < station < format < gui < report/build < report/frame < report's window folders
#   < report, admin, patch
# Besides: the core, the station's knowledge and the reports' build steps include no Qt header
# beyond Qt Core, the export without a display includes nothing of the windows, there is no circle
# of includes, and the programs given after the source folder link no Qt Widgets.
#   layering_test.sh SOURCE_DIR QT_CORE_INCLUDE_DIR [PROGRAM ...]
set -uo pipefail
source_dir=$1
qt_core=$2
shift 2
cd "$source_dir" || exit 2

layer_of() {
    case "$1" in
        core/*) echo 10 ;;
        station/*) echo 20 ;;
        format/*) echo 30 ;;
        gui/*) echo 31 ;;
        report/build/*) echo 39 ;;
        report/frame/*) echo 40 ;;
        report/*/*) echo 41 ;;
        report/* | admin/* | patch/* | board/*) echo 42 ;;
        *) echo 50 ;;
    esac
}

# Widget-free folders: Qt Core's headers only.
widget_free() {
    case "$1" in core/* | station/* | report/build/*) return 0 ;; *) return 1 ;; esac
}

declare -A path_of  # a header's bare name -> its path, for the folders that export theirs
files=()
while IFS= read -r file; do
    files+=("$file")
    case "$file" in
        *.h) path_of[$(basename "$file")]=$file ;;
    esac
done < <(find core station format gui report admin patch board -name '*.h' -o -name '*.cpp' 2>/dev/null | sort)

failures=0
fail() {
    echo "layering: $*"
    failures=$((failures + 1))
}

# The project header an include names: beside the includer, by its path from the top, or by the
# bare name that a library exports. Both programs have a Unit1.h: theirs is the one beside them.
resolve() {
    local includer=$1 name=$2
    local beside
    beside=$(dirname "$includer")/$name
    if [ -f "$beside" ]; then
        realpath --relative-to=. "$beside"
    elif [ -f "$name" ]; then
        echo "$name"
    elif [ -n "${path_of[$name]:-}" ]; then
        echo "${path_of[$name]}"
    fi
}

declare -A edges  # file -> the project headers it includes, space-separated
for file in "${files[@]}"; do
    layer=$(layer_of "$file")
    targets=""
    while IFS= read -r name; do
        target=$(resolve "$file" "$name")
        [ -n "$target" ] || continue
        targets+=" $target"
        target_layer=$(layer_of "$target")
        if [ "$target_layer" -gt "$layer" ]; then
            fail "$file includes $target from a higher layer"
        fi
        case "$file:$target" in
            report/export/*:gui/* | report/export/*:report/frame/*)
                fail "$file, which runs without a display, includes the windows' $target" ;;
        esac
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
    edges[$file]=$targets
    if widget_free "$file"; then
        while IFS= read -r name; do
            [ -f "$qt_core/$name" ] || fail "$file includes <$name>, which is not Qt Core's"
        done < <(sed -n 's/^#include <\(Q[^>]*\)>.*/\1/p' "$file")
    fi
    case "$file" in
        report/main.cpp | report/Unit1.cpp) ;;
        *) grep -qE '^#include "(report/)?Unit1\.h"' "$file" && [ "${file%%/*}" = report ] &&
            fail "$file includes the main window of orv_report" ;;
    esac
done

# A circle of includes: a depth-first walk that meets a header still on its path.
declare -A state  # 1 on the path, 2 done
walk() {
    local file=$1 next
    state[$file]=1
    for next in ${edges[$file]:-}; do
        if [ "${state[$next]:-0}" = 1 ]; then
            fail "a circle of includes runs through $file and $next"
        elif [ "${state[$next]:-0}" = 0 ]; then
            walk "$next"
        fi
    done
    state[$file]=2
}
for file in "${files[@]}"; do
    [ "${state[$file]:-0}" = 0 ] && walk "$file"
done

for program in "$@"; do
    if readelf -d "$program" | grep -q 'libQt6Widgets'; then
        fail "$(basename "$program") links Qt Widgets"
    fi
done

if [ "$failures" -gt 0 ]; then
    echo "layering: $failures faults"
    exit 1
fi
echo "layering: ${#files[@]} files, every include runs down the layers"
