#!/usr/bin/env bash
# Fails when code looks a widget up by its type (findChild, findChildren,
# qobject_cast, a test's find<T>) and that class has no Q_OBJECT: the lookup
# then matches any object of the nearest declared base, so it quietly finds
# the wrong widget.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t classes < <(grep -rhoE '(findChild|findChildren|qobject_cast|find)<\s*[A-Z][A-Za-z0-9_]*\s*\*?\s*>' src tests tools |
  sed -E 's/.*<\s*([A-Za-z0-9_]+).*/\1/' | grep -v '^Q' | sort -u)
# Where each class is declared, from one pass over the tree (the first file
# in grep's order, as a search per class found it).
declare -A declared
while IFS=: read -r file c; do
  [ -z "${declared[$c]:-}" ] && declared[$c]=$file
done < <(grep -rE "^class [A-Za-z0-9_]+( final)? *: *public [^;]*$" src tests tools --include='*.h' --include='*.cpp' |
  sed -E 's/^([^:]+):class ([A-Za-z0-9_]+).*/\1:\2/')
bad=0
for c in "${classes[@]}"; do
  header=${declared[$c]:-}
  [ -z "$header" ] && continue
  # The macro stands within two lines of the class's opening brace, which
  # may come a few lines down when the list of bases wraps.
  if ! awk -v c="$c" '
      $0 ~ ("^class " c "( final)? *:") { on = 1 }
      on && !brace && /\{/ { brace = NR }
      on && brace && NR <= brace + 2 && /Q_OBJECT|Q_GADGET/ { found = 1; exit }
      on && brace && NR > brace + 2 { exit }
      END { exit !found }' "$header"; then
    echo "$header: $c is looked up by type but declares no Q_OBJECT" >&2
    bad=1
  fi
done
if [ $bad -ne 0 ]; then
  exit 1
fi
echo "meta_object_check: ${#classes[@]} looked-up classes declare their meta object"
