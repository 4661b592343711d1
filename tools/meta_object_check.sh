#!/usr/bin/env bash
# Fails when code looks a widget up by its type (findChild, findChildren,
# qobject_cast, a test's find<T>) and that class has no Q_OBJECT: the lookup
# then matches any object of the nearest declared base, so it quietly finds
# the wrong widget.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t classes < <(grep -rhoE '(findChild|findChildren|qobject_cast|find)<\s*[A-Z][A-Za-z0-9_]*\s*\*?\s*>' src tests tools |
  sed -E 's/.*<\s*([A-Za-z0-9_]+).*/\1/' | grep -v '^Q' | sort -u)
bad=0
for c in "${classes[@]}"; do
  header=$(grep -rlE "^class $c( final)? *: *public [^;]*$" src tests tools --include='*.h' --include='*.cpp' | head -n1 || true)
  [ -z "$header" ] && continue
  if ! grep -E -A2 "^class $c( final)? *:" "$header" | grep -qE 'Q_OBJECT|Q_GADGET'; then
    echo "$header: $c is looked up by type but declares no Q_OBJECT" >&2
    bad=1
  fi
done
if [ $bad -ne 0 ]; then
  exit 1
fi
echo "meta_object_check: ${#classes[@]} looked-up classes declare their meta object"
