-- The bundle's factory presets in a headless Ardour session (run by tests/lv2/presets.sh through
-- ardour7-lua): Ardour lists them from the bundle, loads one by its label and shows every control
-- port at the preset's value; a preset Ardour saves itself loads back after the controls moved.
-- Arguments: SESSION_DIR URI COUNT LABEL VALUES (the preset's port values in port order, "|" before each).
-- Prints "PASS ..." / "FAIL ..." lines.

local dir, uri, count, label, values = arg[1], arg[2], tonumber(arg[3]), arg[4], {}
for v in string.gmatch(arg[5], "|([^|]*)") do values[#values + 1] = tonumber(v) end

local function result(ok, what) print((ok and "PASS " or "FAIL ") .. what) end
local function close(a, b) return math.abs(a - b) <= 1e-5 * math.max(1, math.abs(b)) end
local function param(proc, i) return ARDOUR.LuaAPI.get_processor_param(proc, i, true) end

-- The controls against `expected`; answers the mismatches as text (empty when none).
local function mismatches(proc, expected)
	if #expected == 0 then return " (no values to compare)" end
	local text = ""
	for i = 0, #expected - 1 do
		if not close(param(proc, i), expected[i + 1]) then
			text = text .. string.format(" [%d: %g, expected %g]", i, param(proc, i), expected[i + 1])
		end
	end
	return text
end

AudioEngine:set_backend("None (Dummy)", "", "")
local session = create_session(dir, "presets", 48000)
local track = session:new_audio_track(2, 2, nil, 1, "Audio", -1, ARDOUR.TrackMode.Normal, true):front()
local proc = ARDOUR.LuaAPI.new_plugin(session, uri, ARDOUR.PluginType.LV2, "")
if proc:isnil() then
	result(false, uri .. ": Ardour made no plug-in")
	close_session()
	return
end
track:add_processor_by_index(proc, 0, nil, true)
local plug = proc:to_insert():plugin(0)

local factory, found = 0, false
for preset in plug:get_info():get_presets():iter() do
	if not preset.user then factory = factory + 1 end
	found = found or preset.label == label
end
result(factory == count and found,
	uri .. ": Ardour lists " .. factory .. " factory presets (expected " .. count .. "), \"" .. label .. "\" among them")

local record = plug:preset_by_label(label)
local loaded = record ~= nil and record.valid and plug:load_preset(record)
local wrong = loaded and mismatches(proc, values) or ""
result(loaded and wrong == "", uri .. ": \"" .. label .. "\" loaded by label sets every control port" .. wrong)

-- A preset of Ardour's own, saved now, restores the controls after they moved.
plug:save_preset("Saved by Ardour")
ARDOUR.LuaAPI.set_processor_param(proc, 0, -20)
ARDOUR.LuaAPI.set_processor_param(proc, 1, 20)
local mine = plug:preset_by_label("Saved by Ardour")
local back = mine ~= nil and mine.valid and mine.user and plug:load_preset(mine)
wrong = back and mismatches(proc, values) or ""
result(back and wrong == "", uri .. ": a preset Ardour saved itself loads back" .. wrong)

session:save_state("", false, false, false, false, false)
close_session()
