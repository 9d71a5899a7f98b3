# Sourced: start_cups starts a private CUPS server for the printing tests and exports
# CUPS_SERVER (its unix socket) and PASTREL_CUPS_SPOOL (where the jobs' files stay);
# stop_cups stops that server by its pid and removes its folder. Two raw queues, PDF and
# PDF2, take what the program sends (the PDF the toolkit makes) and keep each job's file.
# Nothing of the machine's own CUPS is read or written. Needs root (cupsd's own checks).
start_cups() {
  if [[ $(id -u) -ne 0 ]] || ! command -v cupsd >/dev/null; then
    echo "cups.sh: not root or no cupsd; the printing tests will skip" >&2
    return 0
  fi
  CUPS_DIR=$(mktemp -d /tmp/pastrel-cups.XXXXXX)
  chmod 755 "$CUPS_DIR"
  local d
  for d in root spool cache state tmp log run; do mkdir -p "$CUPS_DIR/$d"; done
  chmod 710 "$CUPS_DIR/spool"
  chmod 1777 "$CUPS_DIR/tmp"
  cat >"$CUPS_DIR/root/cupsd.conf" <<CONF
Listen $CUPS_DIR/run/cups.sock
LogLevel warn
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
PreserveJobFiles Yes
PreserveJobHistory Yes
JobRetryLimit 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF
  cat >"$CUPS_DIR/root/cups-files.conf" <<CONF
ServerRoot $CUPS_DIR/root
RequestRoot $CUPS_DIR/spool
CacheDir $CUPS_DIR/cache
StateDir $CUPS_DIR/state
TempDir $CUPS_DIR/tmp
AccessLog $CUPS_DIR/log/access_log
ErrorLog $CUPS_DIR/log/error_log
PageLog $CUPS_DIR/log/page_log
FileDevice Yes
Sandboxing Relaxed
CONF
  cupsd -f -c "$CUPS_DIR/root/cupsd.conf" -s "$CUPS_DIR/root/cups-files.conf" >"$CUPS_DIR/log/cupsd.out" 2>&1 &
  CUPSD_PID=$!
  export CUPS_SERVER="$CUPS_DIR/run/cups.sock"
  local i
  for i in $(seq 1 100); do
    [[ -S $CUPS_SERVER ]] && lpstat -r >/dev/null 2>&1 && break
    kill -0 "$CUPSD_PID" 2>/dev/null || { echo "cupsd did not start:" >&2; cat "$CUPS_DIR/log/"* >&2; return 1; }
    sleep 0.1
  done
  local q
  for q in PDF PDF2; do
    lpadmin -p "$q" -E -v file:///dev/null 2>/dev/null
  done
  lpadmin -d PDF
  export PASTREL_CUPS_SPOOL="$CUPS_DIR/spool"
}

stop_cups() {
  if [[ -n "${CUPSD_PID:-}" ]]; then
    kill "$CUPSD_PID" 2>/dev/null || true
    wait "$CUPSD_PID" 2>/dev/null || true
    CUPSD_PID=
  fi
  if [[ -n "${CUPS_DIR:-}" && -d $CUPS_DIR ]]; then
    rm -rf "$CUPS_DIR"
    CUPS_DIR=
  fi
}
