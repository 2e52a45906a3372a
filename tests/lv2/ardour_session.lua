-- One LV2 plug-in of the bundle in a headless Ardour session (run by tests/lv2/ardour.sh through
-- ardour7-lua): the plug-in on a stereo track, its control ports as Ardour reads them against what
-- lilv reads from the bundle, exports of its hiss at two "Hiss dB" port values, a distinctive state
-- saved with the session, the session loaded again and the state read back, one more export.
-- Arguments: SESSION_DIR URI EDITION NAMES LOWERS UPPERS DEFAULTS STEPPED HISS_LEVEL HISS_ON PRESET_ID
-- (lists separated by "|"; STEPPED is 1 for integer and toggled ports). Prints "PASS ..." / "FAIL ...".

local dir, uri, edition = arg[1], arg[2], arg[3]
local hiss_level, hiss_on = tonumber(arg[9]), tonumber(arg[10])
local preset = arg[11]
local lib = dofile(debug.getinfo(1, "S").source:match("^@(.-)[^/]*$") .. "../ardour/session_lib.lua")(edition, dir, preset)
local split, result, param, export = lib.split, lib.result, lib.param, lib.export
local names, lowers, uppers, defaults, stepped = split(arg[4]), split(arg[5]), split(arg[6]), split(arg[7]), split(arg[8])
local count = #names

-- A state no default shares, in each port's unit: integer and toggled ports at an end of their range.
local function state_value(i)
	local lo, hi = tonumber(lowers[i + 1]), tonumber(uppers[i + 1])
	if i == hiss_on then return 1.0 end
	if i == hiss_level then return lo + 0.9 * (hi - lo) end
	if stepped[i + 1] == "1" then
		local far = (tonumber(defaults[i + 1]) - lo > hi - tonumber(defaults[i + 1])) and lo or hi
		return far
	end
	return lo + (0.05 + 0.9 * ((i * 0.618034) % 1.0)) * (hi - lo)
end

local function close(a, b) return math.abs(a - b) <= 1e-4 * math.max(1, math.abs(b)) end

local function first_session()
	local session = create_session(dir, "lv2-check", 48000)
	if not result(session ~= nil, "headless session created on the dummy back-end") then return false end
	local track = session:new_audio_track(2, 2, nil, 1, "Tape", ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true):front()
	local proc = ARDOUR.LuaAPI.new_plugin(session, uri, ARDOUR.PluginType.LV2, "")
	if not result(not proc:isnil(), "Ardour made " .. uri) then return true end
	result(track:add_processor_by_index(proc, 0, nil, true) == 0, "plug-in inserted on a stereo track")

	local plug = proc:to_insert():plugin(0)
	local info = plug:get_info()
	result(info.n_inputs:n_audio() == 2 and info.n_outputs:n_audio() == 2,
		"maker \"" .. info.creator .. "\", " .. info.n_inputs:n_audio() .. " in, " .. info.n_outputs:n_audio() .. " out")
	local table_ok = plug:parameter_count() >= count
	local mismatch = ""
	for i = 0, count - 1 do
		-- Labels and descriptors go by port number, values by the control input's position.
		local ok = false
		local port = plug:nth_parameter(i, ok)
		local name, value = plug:parameter_label(port), param(proc, i)
		local _, refs = plug:get_parameter_descriptor(port, ARDOUR.ParameterDescriptor())
		local pd = refs[2]
		if name ~= names[i + 1] or not close(value, tonumber(defaults[i + 1]))
			or not close(pd.lower, tonumber(lowers[i + 1])) or not close(pd.upper, tonumber(uppers[i + 1])) then
			table_ok = false
			mismatch = mismatch .. string.format(" [%d %q %g %g..%g]", i, name, value, pd.lower, pd.upper)
		end
	end
	result(table_ok, "control ports: " .. count .. " with names, defaults and ranges as lilv reads them" .. mismatch)

	-- The hiss alone (no region on the track): its level follows the "Hiss dB" port.
	ARDOUR.LuaAPI.set_processor_param(proc, hiss_level, -66)
	export(session, "hiss-66")
	ARDOUR.LuaAPI.set_processor_param(proc, hiss_level, -36)
	export(session, "hiss-36")

	lib.save_state(session, proc, count, state_value)
	return true
end

local function second_session()
	return lib.check_reload("lv2-check", count, state_value, close, "control ports restored from the saved session")
end

local run = lib.run

if run(first_session) then run(second_session) end
