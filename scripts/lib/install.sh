# Sourced by scripts/demo and tests/ardour/install.sh: where the two VST editions go. Both carry the
# unique ID 'KT27', and a host keeps one plug-in per ID in its search path (Ardour drops the other
# with "VST-ID conflicts"), so the edition with editor goes on the VST path and the plain edition
# into a folder of its own, which a host is pointed at only to use it instead.

# ferrox_install_vst BUILD_DIR VST_DIR PLAIN_DIR: KT27G.so into VST_DIR, KT27.so into PLAIN_DIR (a
# KT27.so left in VST_DIR by an older install is taken out of it).
ferrox_install_vst() {
  local build=$1 vst_dir=$2 plain_dir=$3
  mkdir -p "$vst_dir" "$plain_dir"
  install -m 0755 "$build/shell/KT27G.so" "$vst_dir/KT27G.so"
  install -m 0755 "$build/shell/KT27.so" "$plain_dir/KT27.so"
  if [ "$vst_dir" != "$plain_dir" ] && [ -f "$vst_dir/KT27.so" ]; then rm -f "$vst_dir/KT27.so"; fi
}
