#!/usr/bin/env bash
# The updates on an installed copy: the package unpacked into a temporary
# root, every file owned by root, the programs run by an ordinary user (made
# with useradd for the test) whose Documents folder holds the settings. The
# elevation goes through a stand-in for pkexec (setuid root; it records its
# arguments and runs the program with pkexec's clean environment).
#   1. Templates older than the current version: the client, started by the
#      user, restarts itself through pkexec with 3; that instance downloads the
#      templates into the root-owned folder and starts the client again, as
#      the user, with 4.
#   2. A new version: the update window offers 1.33 and "Aggiorna" is clicked
#      (clicca_aggiorna, as the user); the updater, elevated through pkexec,
#      swaps the root-owned CorvaneClient and starts the new one, as the user,
#      with 1.
#   3. Elevation refused: nothing in the installation changes, nothing runs as root.
#   aggiornamento_test.sh BUILD_DIR SOURCE_DIR PKEXEC_FINTO CLICCA_AGGIORNA
# Uses the packages the test package_deb left in BUILD_DIR/tests/package/out.
# Exit 77 (skipped) when not run as root.
# No pipefail: "… | grep -q" ends its writer early on purpose.
set -eu
bin=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
pkexec_finto=$3
clicca_aggiorna=$4
out="$bin/tests/package/out"

if [ "$(id -u)" -ne 0 ]; then
  echo "Test saltato: serve root (un'installazione di proprietà di root, un utente creato con useradd, un pkexec finto setuid)"
  exit 77
fi
for t in useradd userdel runuser openssl sha256sum; do
  command -v "$t" >/dev/null || { echo "Test saltato: manca $t"; exit 77; }
done
deb=$(ls "$out"/corvane_*_"$(dpkg --print-architecture)".deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "Test saltato: manca il pacchetto in $out (lo fa il test package_deb)"; exit 77; }

utente=corvaneprova
work=$(mktemp -d)
chmod 755 "$work"
casa="$work/casa"
server_pid=""
creato=0
client_pids() { # argument: the client processes started with it
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/exe" 2>/dev/null)" = "$opt/bin/CorvaneClient" ] || continue
    if tr '\0' '\n' <"$p/cmdline" 2>/dev/null | sed -n 2p | grep -qx "$1"; then
      echo "${p#/proc/}"
    fi
  done
}
fine() {
  local p
  for p in $(client_pids 1) $(client_pids 4) $(client_pids 2) $(client_pids 5) $(client_pids ""); do
    kill "$p" 2>/dev/null || true
  done
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  [ "$creato" = 1 ] && userdel "$utente" 2>/dev/null || true
  rm -rf "$work"
}
trap fine EXIT
errori=0
errore() { echo "ERRORE: $*"; errori=$((errori + 1)); }
passo() { echo "== $*"; }

passo "Installazione di root, utente $utente"
if id "$utente" >/dev/null 2>&1; then
  usermod -d "$casa" "$utente"
else
  useradd -M -d "$casa" -s /bin/sh "$utente"
  creato=1
fi
uid=$(id -u "$utente")
radice="$work/radice"
dpkg -x "$deb" "$radice"
chown -R root:root "$radice"
opt="$radice/opt/corvane"
if runuser -u "$utente" -- test -w "$opt/bin"; then
  errore "la cartella dei programmi è scrivibile dall'utente"
fi
strumenti="$work/strumenti"
mkdir -p "$strumenti"
install -o root -g root -m 4755 "$pkexec_finto" "$strumenti/pkexec"
install -o root -g root -m 755 "$clicca_aggiorna" "$strumenti/clicca_aggiorna"
registro="$work/pkexec.log"

passo "Server degli aggiornamenti (TLS)"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
chmod 644 "$work/cert.pem"
area="$work/area"
mkdir -p "$area/documents"
cp -r "$src/data/templates" "$area/documents/templates"
# The new version: the installed client with a marker after the program, so
# that it differs and still answers --version. It is announced only for the
# second part: the first finds the running version.
{ cat "$opt/bin/CorvaneClient"; printf '\nversione 1.33 di prova\n'; } >"$area/CorvaneClient"
"$bin/src/devserver/corvane-devserver" --db "$work/update.sqlite" --port 0 --files "$area" \
  --tls-cert "$work/cert.pem" --tls-key "$work/key.pem" >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do
  grep -q "in ascolto" "$work/server.out" 2>/dev/null && break
  sleep 0.1
done
porta=$(sed -n 's/.*in ascolto su https:\/\/[^:]*:\([0-9]*\).*/\1/p' "$work/server.out")
[ -n "$porta" ] || { cat "$work/server.out" "$work/server.log"; echo "Il server degli aggiornamenti non parte"; exit 1; }

documenti="$casa/Documents"
ini="$documenti/Corvane/config/corvane.ini"
mkdir -p "$(dirname "$ini")"
scrivi_ini() { # template version
  cat >"$ini" <<INI
[Url]
update=https://127.0.0.1:$porta
ca_file=$work/cert.pem
update_timeout=2000
[Versione]
documents=$1
INI
  chown -R "$utente:" "$casa"
}
# Runs a program as the user, with a session's environment; the extra
# variables (VAR=value) come first.
come_utente() {
  (cd "$work" && timeout 60 runuser -u "$utente" -- env -i PATH="$strumenti:/usr/bin:/bin" HOME="$casa" USER="$utente" \
    LOGNAME="$utente" QT_QPA_PLATFORM=offscreen PKEXEC_FINTO_LOG="$registro" "$@")
}
aspetta_client() { # argument; prints the pid
  local p
  for _ in $(seq 300); do
    p=$(client_pids "$1" | head -1)
    [ -n "$p" ] && { echo "$p"; return 0; }
    sleep 0.1
  done
  return 1
}
# The client process pid runs as the user, with the user's home and no trace of the elevation.
verifica_utente() { # pid what
  local p=$1
  local proprietario
  proprietario=$(awk '/^Uid:/ {print $2 "," $3}' "/proc/$p/status")
  [ "$proprietario" = "$uid,$uid" ] || errore "$2: il client gira come uid $proprietario, non come $utente ($uid)"
  tr '\0' '\n' <"/proc/$p/environ" >"$work/env.txt"
  grep -qx "HOME=$casa" "$work/env.txt" || errore "$2: HOME del client non è quella dell'utente"
  grep -qx "USER=$utente" "$work/env.txt" || errore "$2: USER del client non è $utente"
  if grep -q '^PKEXEC_UID=' "$work/env.txt"; then errore "$2: il client eredita PKEXEC_UID"; fi
  if grep -q '^CORVANE_DOCUMENTS_DIR=' "$work/env.txt"; then errore "$2: il client eredita CORVANE_DOCUMENTS_DIR"; fi
  [ "$(awk '/^Groups:/ {$1 = ""; print}' "/proc/$p/status" | grep -cw 0)" = 0 ] || errore "$2: il client ha il gruppo root"
}
proprietario() { stat -c %U "$1"; }

passo "1. Aggiornamento dei modelli"
scrivi_ini 0
modello="$opt/documents/templates/A4_4/TemplatePdf_LabelSda.txt"
touch -d 2000-01-01 "$modello"
: >"$registro"
come_utente "$opt/bin/CorvaneClient" || errore "il client non è terminato dopo aver chiesto l'elevazione"
if pid=$(aspetta_client 4); then
  verifica_utente "$pid" "dopo i modelli"
  kill "$pid"
else
  errore "il client non è ripartito con 4"
  cat "$documenti/Corvane/logs/cv_client.log" 2>/dev/null | tail -20
fi
cat "$registro"
printf 'uid=%s\n%s\n3\n\n' "$uid" "$opt/bin/CorvaneClient" | cmp -s - "$registro" \
  || errore "pkexec non ha ricevuto «$opt/bin/CorvaneClient 3» dall'utente"
[ "$(stat -c %Y "$modello")" -gt 946684800 ] || errore "il modello non è stato scaricato"
[ "$(proprietario "$modello")" = root ] || errore "il modello scaricato non è di root"
tr -d '\r' <"$ini" | grep -qx 'documents=5' || { errore "la versione dei modelli non è salita a 5"; cat "$ini"; }
[ "$(proprietario "$ini")" = "$utente" ] || errore "le impostazioni non sono più dell'utente"
log_client="$documenti/Corvane/logs/cv_client.log"
[ -f "$log_client" ] && [ "$(proprietario "$log_client")" = "$utente" ] || errore "il log del client non è dell'utente"
[ -e /root/Documents/Corvane/logs/cv_client.log ] && [ /root/Documents/Corvane/logs/cv_client.log -nt "$registro" ] \
  && errore "l'istanza elevata ha scritto il log in /root"

passo "2. Nuova versione"
cat >"$area/update.json" <<JSON
{"latestMajorVersion": 1, "latestMinorVersion": 33, "latestVersion": "1.33", "releaseDate": "2026-12-14",
 "aggiornamentoObbligatorio": "N", "file": "CorvaneClient", "releaseNotes": "Versione di prova"}
JSON
: >"$registro"
sha=$(sha256sum "$area/CorvaneClient" | cut -d' ' -f1)
come_utente "$strumenti/clicca_aggiorna" "$opt/bin" || errore "«Aggiorna» non ha avviato l'updater"
# The updater runs detached, through pkexec: its end is the new client's start.
if pid=$(aspetta_client 1); then
  verifica_utente "$pid" "dopo la nuova versione"
  kill "$pid"
else
  errore "il client nuovo non è ripartito con 1"
fi
cat "$registro"
url="https://127.0.0.1:$porta/update/files/CorvaneClient"
printf 'uid=%s\n%s\n%s\n1.33\n%s\n\n' "$uid" "$opt/bin/CorvaneVersionUpdater" "$url" "$sha" | cmp -s - "$registro" \
  || errore "pkexec non ha ricevuto «$opt/bin/CorvaneVersionUpdater $url 1.33 $sha» dall'utente"
log_updater="$documenti/Corvane/logs/cv_version_updater.log"
if [ -f "$log_updater" ]; then
  tail -5 "$log_updater"
  grep -q "Updater terminato" "$log_updater" || errore "l'updater non ha finito"
  [ "$(proprietario "$log_updater")" = "$utente" ] || errore "il log dell'updater non è dell'utente"
else
  errore "il log dell'updater non è nella cartella Documenti dell'utente"
fi
cmp -s "$area/CorvaneClient" "$opt/bin/CorvaneClient" || errore "CorvaneClient non è stato sostituito"
[ "$(proprietario "$opt/bin/CorvaneClient")" = root ] || errore "il nuovo CorvaneClient non è di root"
[ "$(stat -c %a "$opt/bin/CorvaneClient")" = 755 ] || errore "il nuovo CorvaneClient non ha i permessi 755"
for resto in tmp installer; do
  [ -e "$opt/bin/$resto" ] && errore "resta $opt/bin/$resto"
done

passo "3. Elevazione rifiutata"
rm "$area/update.json"
scrivi_ini 0
touch -d 2000-01-01 "$modello"
: >"$registro"
come_utente PKEXEC_FINTO_RIFIUTA=1 "$opt/bin/CorvaneClient" || true
sleep 2
[ -s "$registro" ] || errore "l'elevazione non è stata chiesta"
[ "$(stat -c %Y "$modello")" -le 946684800 ] || errore "i modelli sono cambiati senza elevazione"
tr -d '\r' <"$ini" | grep -qx 'documents=0' || errore "la versione dei modelli è cambiata senza elevazione"
for p in $(client_pids 4) $(client_pids 5); do
  errore "un client è ripartito senza elevazione (pid $p)"
done

if [ "$errori" -gt 0 ]; then
  echo "$errori controlli falliti"
  exit 1
fi
echo "Aggiornamenti dell'installazione di root verificati"
