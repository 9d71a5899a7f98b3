#!/bin/sh
# Starts the program from its folder, where its help, sounds and components lie.
here=$(dirname "$(readlink -f "$0")")
exec "$here/../lib/pastrel/pastrel" "$@"
