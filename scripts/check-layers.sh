#!/usr/bin/env bash
# Fails when a file under src/ includes a header of a layer it may not use: arrows point down
# only. A window description compiled by uic counts as included by the file that includes its
# ui_<name>.h, through the headers of its custom widgets. Fails as well on a circle of includes
# between files, a class's header and source counting as one.
#   bash scripts/check-layers.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# One line per library folder: the folder, then the layers its files may include besides its own.
# A new library is one more line here (and a row in DEVELOPERS.md).
LAYERS="
shell          finder pad perpcal calendar daynotes dates controls platform/gui platform/core
finder         pad perpcal daynotes dates platform/gui platform/core
pad            perpcal calendar daynotes dates platform/gui platform/core
calendar       daynotes dates platform/core
perpcal        daynotes dates platform/gui platform/core
controls       platform/gui platform/core
daynotes       dates platform/core
dates          platform/core
platform/gui   platform/core
platform/core
"

# "file<TAB>included header" for every include of our own headers; a form's custom widgets count
# as included where its ui_<name>.h is.
includes() {
  grep -rHE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' src |
    sed -E 's/^([^:]*):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1\t\2/' |
    while IFS=$'\t' read -r file header; do
      if [[ "$header" == ui_*.h ]]; then
        local form="resources/forms/${header#ui_}"
        form="${form%.h}.ui"
        [ -f "$form" ] && sed -n "s|.*<header>\(.*\)</header>.*|$file\t\1|p" "$form"
      else
        printf '%s\t%s\n' "$file" "$header"
      fi
    done
}

# Reads "file<TAB>header" lines; prints the files of each include circle and fails when there
# is one. A header and its source are one node (finder/FindWindow), so two sources that include
# each other's headers make a circle too.
circles() {
  local loops
  loops=$(awk -F'\t' '{
      from = $1; sub(/^src\//, "", from); sub(/\.(h|cpp)$/, "", from)
      to = $2; sub(/\.(h|cpp)$/, "", to)
      print from, (from == to ? from : to)
    }' | tsort 2>&1 >/dev/null | sed -n 's/^tsort: \([^:]*\)$/\1/p' | sort -u) || true
  [ -z "$loops" ] && return 0
  echo "check-layers: these files include each other in a circle:" $loops >&2
  return 1
}

# The circle check must see a planted circle, or it proves nothing.
if printf 'src/a/One.cpp\ta/Two.h\nsrc/a/Two.cpp\ta/One.h\n' | circles 2>/dev/null ||
  ! printf 'src/a/One.cpp\ta/One.h\nsrc/a/One.cpp\ta/Two.h\n' | circles; then
  echo "check-layers: the circle check is broken" >&2
  exit 1
fi
includes | circles

includes | awk -F'\t' -v table="$LAYERS" '
  BEGIN {
    n = split(table, rows, "\n")
    for (i = 1; i <= n; i++) {
      if (split(rows[i], word, /[[:space:]]+/) == 0 || word[1] == "") continue
      layers[word[1]] = 1
      allowed[word[1], word[1]] = 1
      for (j = 2; j in word; j++) if (word[j] != "") allowed[word[1], word[j]] = 1
    }
  }
  # The layer of a path: the longest table entry it starts with.
  function layer(path,    l, best) {
    best = ""
    for (l in layers) if (index(path, l "/") == 1 && length(l) > length(best)) best = l
    return best
  }
  {
    file = $1; sub(/^src\//, "", file)
    from = layer(file)
    if (from == "") {
      folder = $1; sub(/\/[^\/]*$/, "", folder)
      if (!(folder in told)) print "check-layers: " folder " is no layer of the table in scripts/check-layers.sh: add a line for it" > "/dev/stderr"
      told[folder] = 1; faults++
      next
    }
    to = layer($2)
    # Headers named without a folder, and generated ones, belong to no layer.
    if (to == "" || (from, to) in allowed) next
    print "check-layers: " $1 " includes " $2 ": " from " may not use " to > "/dev/stderr"
    faults++
  }
  END {
    if (faults) { print "check-layers: " faults " include(s) against the layer order (see DEVELOPERS.md, Layers)" > "/dev/stderr"; exit 1 }
    print "check-layers: every include points down"
  }'
