#!/usr/bin/env bash
# Makes the Debian packages with cpack, checks them (lintian, the desktop
# entry, the AppStream data, the paths and the run paths of the programs, the
# package's dependencies and contents), unpacks them into a temporary root and
# runs the programs from there, from an unrelated folder, with a home of their
# own: versions, and one label printed against the dev server of the package.
#   pacchetto_test.sh BUILD_DIR SOURCE_DIR
# The packages stay in BUILD_DIR/tests/package/out for the update test.
# Exit 77 (skipped) when the packaging tools are missing.
# No pipefail: "… | grep -q" ends its writer early on purpose.
set -eu
bin=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
out="$bin/tests/package/out"

mancanti=()
for t in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli help2man rsvg-convert readelf xmllint file; do
  command -v "$t" >/dev/null || mancanti+=("$t")
done
if [ ${#mancanti[@]} -gt 0 ]; then
  echo "Test saltato: mancano ${mancanti[*]} (./scripts/deps --package li installa)"
  exit 77
fi

work=$(mktemp -d)
server_pid=""
fine() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap fine EXIT
errori=0
errore() { echo "ERRORE: $*"; errori=$((errori + 1)); }
passo() { echo "== $*"; }

passo "Pacchetti"
# A build folder configured before the tools were installed looks for them again.
if grep -qE '^CORVANE_(HELP2MAN|RSVG_CONVERT):FILEPATH=.*NOTFOUND' "$bin/CMakeCache.txt"; then
  cmake "$bin" >/dev/null
fi
cmake --build "$bin" --target corvane_pacchetto >/dev/null
rm -rf "$out"
mkdir -p "$out"
cpack --config "$bin/CPackConfig.cmake" -G "DEB;TGZ" -B "$out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
versione=$(sed -n 's/^project(Corvane VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
arch=$(dpkg --print-architecture)
deb="$out/corvane_${versione}_${arch}.deb"
deb_server="$out/corvane-devserver_${versione}_${arch}.deb"
tgz="$out/corvane_${versione}_${arch}.tar.gz"
for f in "$deb" "$deb_server" "$tgz"; do
  [ -f "$f" ] || { echo "Manca $f; cpack ha prodotto:"; ls "$out"; exit 1; }
done
ls -l "$out"/*.deb "$out"/*.tar.gz | awk '{print $5, $9}'

passo "Stesso albero nel .deb e nel .tar.gz"
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./||; s|/$||' | grep -v '^$' | sort >"$work/deb.lst"
tar -tzf "$tgz" | sed 's|^\./||; s|/$||' | grep -v '^$' | sort >"$work/tgz.lst"
diff -u "$work/deb.lst" "$work/tgz.lst" || errore "il .tar.gz non contiene lo stesso albero del .deb"

passo "Contenuto"
dpkg-deb -c "$deb" >"$work/negozio.txt"
dpkg-deb -c "$deb_server" >"$work/server.txt"
cat "$work/negozio.txt" "$work/server.txt" >"$work/contenuto.txt"
for vietato in ./usr/local ./root ./tmp ./home "$bin" "$src"; do
  if awk '{print $6}' "$work/contenuto.txt" | grep -q "^${vietato}"; then
    errore "percorso vietato nel pacchetto: $vietato"
  fi
done
for atteso in ./opt/corvane/bin/CorvaneClient ./opt/corvane/bin/CorvaneVersionUpdater ./opt/corvane/bin/corvane \
    ./opt/corvane/documents/templates/A4_4/TemplatePdf_LabelSda.txt \
    ./usr/share/applications/it.corvane.client.desktop ./usr/share/metainfo/it.corvane.client.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/it.corvane.client.svg \
    ./usr/share/icons/hicolor/48x48/apps/it.corvane.client.png ./usr/share/icons/hicolor/64x64/apps/it.corvane.client.png \
    ./usr/share/icons/hicolor/128x128/apps/it.corvane.client.png ./usr/share/icons/hicolor/256x256/apps/it.corvane.client.png \
    ./usr/share/man/man1/corvane.1.gz ./usr/share/man/man1/corvane-client.1.gz \
    ./usr/share/polkit-1/actions/it.corvane.client.policy ./usr/share/doc/corvane/copyright; do
  awk '{print $6}' "$work/negozio.txt" | grep -qxF "$atteso" || errore "manca $atteso"
done
for link in "./usr/bin/corvane -> /opt/corvane/bin/corvane" "./usr/bin/corvane-client -> /opt/corvane/bin/CorvaneClient"; do
  grep -qF "$link" "$work/negozio.txt" || errore "manca il collegamento $link"
done
# The shop package holds no dev server, test, benchmark or fuzz target.
if awk '{print $6}' "$work/negozio.txt" | grep -E 'devserver|/test_|/bench_|/fuzz_'; then
  errore "nel pacchetto del negozio c'è ciò che serve solo allo sviluppo"
fi
awk '{print $6}' "$work/server.txt" | grep -qxF ./opt/corvane/bin/corvane-devserver \
  || errore "manca il server di sviluppo nel suo pacchetto"
# Everything belongs to root.
if awk '$2 != "root/root"' "$work/contenuto.txt" | grep .; then
  errore "file non di root"
fi

passo "Campi di controllo"
dpkg-deb -f "$deb" Package Version Architecture Maintainer Depends Recommends
depends=$(dpkg-deb -f "$deb" Depends)
for libreria in libqt6widgets6 libqt6core6 libhpdf libzint libxlsxwriter libcurl4 libc6; do
  grep -q "$libreria" <<<"$depends" || errore "Depends non nomina $libreria: $depends"
done

passo "lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" "$deb_server" >"$work/lintian.txt" 2>&1 || {
  errore "lintian trova errori"
}
grep -v 'running with root privileges' "$work/lintian.txt" || true
# Every warning kept is named, with its reason, in docs/packaging.md.
while read -r tag; do
  grep -qF "\`$tag\`" "$src/docs/packaging.md" || errore "avviso di lintian non motivato in docs/packaging.md: $tag"
done < <(sed -n 's/^W: [^:]*: \([a-z0-9-]*\).*/\1/p' "$work/lintian.txt" | sort -u)

passo "Estrazione in una radice temporanea"
radice="$work/radice"
dpkg -x "$deb" "$radice"
dpkg -x "$deb_server" "$radice"
opt="$radice/opt/corvane"

passo "Menu, AppStream, polkit"
uscita=$(desktop-file-validate "$radice/usr/share/applications/it.corvane.client.desktop" 2>&1) || true
[ -z "$uscita" ] || errore "desktop-file-validate: $uscita"
grep -qx 'Exec=/usr/bin/corvane-client' "$radice/usr/share/applications/it.corvane.client.desktop" || errore "Exec del menu"
grep -qx 'Categories=Office;' "$radice/usr/share/applications/it.corvane.client.desktop" || errore "categoria del menu"
appstreamcli validate --no-net --pedantic "$radice/usr/share/metainfo/it.corvane.client.metainfo.xml" \
  || errore "appstreamcli validate"
grep -q "<release version=\"$versione\"" "$radice/usr/share/metainfo/it.corvane.client.metainfo.xml" \
  || errore "la versione nei metadati AppStream non è $versione"
policy="$radice/usr/share/polkit-1/actions/it.corvane.client.policy"
xmllint --noout "$policy" || errore "la policy polkit non è XML valido"
for programma in CorvaneVersionUpdater CorvaneClient; do
  grep -qF "<annotate key=\"org.freedesktop.policykit.exec.path\">/opt/corvane/bin/$programma</annotate>" "$policy" \
    || errore "nessuna azione polkit per /opt/corvane/bin/$programma"
done
grep -q '<message>Corvane ' "$policy" || errore "il messaggio polkit non nomina Corvane"
for px in 48 64 128 256; do
  file "$radice/usr/share/icons/hicolor/${px}x${px}/apps/it.corvane.client.png" | grep -q "PNG image data, $px x $px" \
    || errore "icona di $px px"
done
for pagina in corvane corvane-client; do
  zcat "$radice/usr/share/man/man1/$pagina.1.gz" | grep -qi "^\.TH \"\?$pagina" || errore "pagina di manuale $pagina"
done
zcat "$radice/usr/share/man/man1/corvane.1.gz" | grep -q "$versione" || errore "la pagina di corvane non porta la versione"

passo "Eseguibili: nessun percorso di costruzione"
for programma in "$opt"/bin/*; do
  if readelf -d "$programma" | grep -E 'RPATH|RUNPATH'; then
    errore "$programma ha un RPATH/RUNPATH"
  fi
  for cartella in "$bin/" "$src/"; do
    if grep -qaF "$cartella" "$programma"; then
      errore "$programma contiene il percorso $cartella"
    fi
  done
done

passo "Programmi dalla radice temporanea"
casa="$work/casa"
altrove="$work/altrove"
mkdir -p "$casa" "$altrove"
cd "$altrove"
# The home of a user, nothing of the build tree: "[root]" comes from the
# programs' own folder, the Documents folder from the home.
ambiente=(env -u CORVANE_TEMPLATES_DIR -u CORVANE_ROOT_DIR -u CORVANE_DOCUMENTS_DIR -u XDG_CONFIG_HOME
          HOME="$casa" QT_QPA_PLATFORM=offscreen)
verifica_versione() { # program expected
  local risposta
  risposta=$("${ambiente[@]}" "$1" --version 2>&1) || { errore "$1 --version: $risposta"; return; }
  [ "$risposta" = "$2" ] || errore "$1 --version: «$risposta», atteso «$2»"
  echo "$(basename "$1") --version: $risposta"
}
verifica_versione "$opt/bin/corvane" "corvane $versione"
verifica_versione "$opt/bin/corvane-devserver" "corvane-devserver $versione"
verifica_versione "$opt/bin/CorvaneClient" "$versione"
verifica_versione "$opt/bin/CorvaneVersionUpdater" "$versione"

"${ambiente[@]}" "$opt/bin/corvane-devserver" --seed-demo --db "$work/demo.sqlite" --port 0 \
  >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do
  grep -q "in ascolto" "$work/server.out" 2>/dev/null && break
  sleep 0.1
done
porta=$(sed -n 's/.*in ascolto su http:\/\/[^:]*:\([0-9]*\).*/\1/p' "$work/server.out")
[ -n "$porta" ] || { cat "$work/server.out" "$work/server.log"; echo "Il server di sviluppo del pacchetto non parte"; exit 1; }
corvane() { "${ambiente[@]}" "$opt/bin/corvane" "$@"; }
corvane login --server "http://127.0.0.1:$porta" --user demo --password demo2026 >/dev/null \
  || errore "corvane login"
id=$(corvane orders list --customer VISTARO --state 2 | awk 'NR > 1 && $1 ~ /^[0-9]+$/ {print $1; exit}')
if [ -z "$id" ]; then
  errore "nessun ordine da stampare nei dati demo"
else
  if corvane labels print "$id" --customer VISTARO --yes >"$work/stampa.out" 2>&1; then
    cat "$work/stampa.out"
    pdf=$(grep -o '/[^ ]*\.pdf' "$work/stampa.out" | head -1)
    [ -n "$pdf" ] && [ -s "$pdf" ] || errore "l'etichetta in PDF non è stata scritta"
    case "$pdf" in "$casa"/*) ;; *) errore "etichetta fuori dalla cartella Documenti dell'utente: $pdf" ;; esac
  else
    cat "$work/stampa.out"
    errore "corvane labels print $id"
  fi
fi
[ -f "$casa/Documents/Corvane/config/corvane.ini" ] || errore "impostazioni non nella cartella Documenti dell'utente"
[ -f "$casa/Documents/Corvane/logs/cv_cli.log" ] || errore "log non nella cartella Documenti dell'utente"
if grep -q "$opt/documents/templates" "$casa/Documents/Corvane/logs/cv_cli.log"; then
  echo "modelli letti da $opt/documents/templates"
fi

if [ "$errori" -gt 0 ]; then
  echo "$errori controlli falliti"
  exit 1
fi
echo "Pacchetto verificato: $deb"
