#!/bin/sh
for node in /srv/bbs/node*; do
  /usr/bin/tarnwick "$node" main >/dev/null || logger -t tarnwick "no jump on $node (status $?)"
done
