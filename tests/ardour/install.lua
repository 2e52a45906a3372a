-- What a headless Ardour offers from its Linux VST path (run by tests/ardour/install.sh through
-- ardour7-lua, with LXVST_PATH set and the scanner's cache made): one line "OFFERS NAME|PATH" per
-- VST plug-in it lists, then "MADE NAME" when it can make the one named in arg[1] on a session.
AudioEngine:set_backend("None (Dummy)", "", "")
local session = create_session(arg[2], "install-check", 48000)
if session == nil then
	print("NO SESSION")
	return
end
for info in ARDOUR.LuaAPI.list_plugins():iter() do
	if info.type == ARDOUR.PluginType.LXVST then print("OFFERS " .. info.name .. "|" .. info.path) end
end
local proc = ARDOUR.LuaAPI.new_plugin(session, arg[1], ARDOUR.PluginType.LXVST, "")
if not proc:isnil() then print("MADE " .. proc:to_insert():plugin(0):name()) end
proc = nil
session = nil
print("DONE")
