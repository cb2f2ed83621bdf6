#!/bin/sh
# Runs one test program with a home, settings, data and runtime folders of
# its own, made fresh for the run and removed after it: a test never reads or
# writes the user's settings, nor those of a test program running beside it
# (a test that unsets XDG_CONFIG_HOME falls back to this home, not the real
# one), and the program's local DDE service keeps its sockets to itself.
#   runtest.sh <program> [arguments...]
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/qm-test-home-XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
"$@"
