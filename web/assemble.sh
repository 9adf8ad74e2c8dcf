#!/usr/bin/env bash
# Puts the page beside the program in OUT (web/assemble.sh OUT): the page, its script and
# style, the manifest with the icons, and the service worker stamped with this build's version
# (a hash of the files it caches), so that a new build replaces the cached one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1
for f in brickhaul.js brickhaul.wasm brickhaul.data; do
  [ -f "$out/$f" ] || { echo "assemble: $out/$f is missing" >&2; exit 1; }
done
cp "$here/index.html" "$here/page.js" "$here/page.css" "$here/manifest.webmanifest" "$out/"
python3 "$here/make-icons.py" "$here/../assets/ui/decor/sign_0.png" "$out"
version=$(cd "$out" && cat index.html page.js page.css manifest.webmanifest icon-192.png \
  icon-512.png brickhaul.js brickhaul.wasm brickhaul.data | sha256sum | cut -c1-16)
sed "s/@BUILD_VERSION@/$version/" "$here/sw.js" >"$out/sw.js"
echo "$version" >"$out/version.txt"
