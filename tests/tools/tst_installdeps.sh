#!/usr/bin/env bash
# The set-up script as root, as a user with sudo, and as a user who has neither. dpkg,
# apt-get and sudo are stand-ins that log what they were asked; apt-get refuses anyone
# but root, as the real one does. The users who are not root are played by `nobody`
# through setpriv, so the test needs root to run and is skipped otherwise.
set -uo pipefail

skip=77
((EUID == 0)) && command -v setpriv >/dev/null || exit "$skip"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
# A copy that `nobody` may read wherever the checkout lies.
script=$work/install-deps.sh
install -m 755 "$1" "$script"
failures=0

fail() {
  echo "FAIL: $1" >&2
  failures=$((failures + 1))
}

# Stand-ins: every package is missing; apt-get logs its arguments when run with root's rights.
make_bin() {
  local bin=$1 sudo_mode=$2
  mkdir -p "$bin"
  cat >"$bin/dpkg" <<'EOF'
#!/bin/bash
exit 1
EOF
  cat >"$bin/apt-get" <<EOF
#!/bin/bash
if [[ \$(/usr/bin/id -u) != 0 && -z \${SUDO_USER:-} ]]; then
  echo "E: Could not open lock file - open (13: Permission denied)" >&2
  exit 100
fi
echo "apt-get \$*" >>"$work/log"
EOF
  case $sudo_mode in
  works)
    # What sudo gives a sudoer: the command with root's rights, played here by the
    # SUDO_USER that the real one sets.
    cat >"$bin/sudo" <<EOF
#!/bin/bash
echo "sudo" >>"$work/log"
SUDO_USER=nobody exec "\$@"
EOF
    ;;
  refuses)
    cat >"$bin/sudo" <<'EOF'
#!/bin/bash
echo "user is not in the sudoers file." >&2
exit 1
EOF
    ;;
  esac
  # env is the one outside tool the script runs; sudo is present only where asked.
  ln -s /usr/bin/env "$bin/env"
  chmod 755 "$bin"/*
}

# Runs the script as `user` with the stand-ins in `bin`; sets status, log and err.
run_as() {
  local user=$1 bin=$2
  : >"$work/log"
  chmod 666 "$work/log"
  local as=()
  [[ $user == nobody ]] && as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  "${as[@]}" env -i PATH="$bin" /bin/bash "$script" >"$work/out" 2>"$work/err"
  status=$?
  log=$(<"$work/log")
  err=$(<"$work/err")
}

install_line='apt-get install -y cmake g++ make qtbase5-dev'

make_bin "$work/root-bin" none
run_as root "$work/root-bin"
((status == 0)) || fail "root: status $status ($err)"
[[ $log == *"apt-get update"* && $log == *"$install_line"* && $log != *sudo* ]] ||
  fail "root: apt-get not run directly: $log"

make_bin "$work/sudo-bin" works
run_as nobody "$work/sudo-bin"
((status == 0)) || fail "user with sudo: status $status ($err)"
[[ $log == *sudo*"apt-get update"*sudo*"$install_line"* ]] ||
  fail "user with sudo: apt-get not run through sudo: $log"

for mode in none refuses; do
  make_bin "$work/$mode-user-bin" "$mode"
  run_as nobody "$work/$mode-user-bin"
  ((status != 0)) || fail "user, sudo $mode: set-up reported success"
  [[ -z $log ]] || fail "user, sudo $mode: apt-get ran: $log"
  [[ $err == *"install these Debian packages as root"*"cmake g++ make qtbase5-dev"*"fonts-liberation2"* ]] ||
    fail "user, sudo $mode: the missing packages were not named: $err"
done

((failures == 0)) && echo "PASS: install-deps as root, with sudo, and without either"
exit $((failures != 0))
