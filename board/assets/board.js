// The board as the service pushes it: the first state at once, then one message per refresh.
'use strict';

const columns = [
  ['lamp', ''], ['taken', ''], ['duration', ''], ['tabnum', 'wide'], ['surname', ''],
  ['name', 'wide'], ['patronymic', 'wide'], ['section', ''], ['team', 'wide'],
  ['phone', 'wide contact'], ['search', 'wide contact'], ['alert', 'wide contact'],
];

function text(value) {
  return value === null || value === undefined ? '' : String(value);
}

function time(moment) {
  return moment ? moment.slice(11) : '';
}

function cell(row, value, className) {
  const td = document.createElement('td');
  td.textContent = value;
  if (className) td.className = className;
  row.appendChild(td);
}

function show(board) {
  document.getElementById('out').textContent = board.out;
  document.getElementById('late').textContent = board.late;
  document.getElementById('updated').textContent =
    board.updated ? 'Обновлено ' + time(board.updated) : '';
  const banner = document.getElementById('banner');
  banner.hidden = board.connected;
  banner.textContent = board.lost_since
    ? 'Нет связи с сервером с ' + time(board.lost_since) : 'Нет связи с сервером';

  const body = document.createElement('tbody');
  board.lamps.forEach((lamp, index) => {
    const row = document.createElement('tr');
    if (lamp.late) row.className = 'late';
    cell(row, String(index + 1), 'n');
    for (const [field, className] of columns) {
      let value = text(lamp[field]);
      if (field === 'taken' && lamp.before_window) value += ' *';
      cell(row, value, className);
    }
    body.appendChild(row);
  });
  const table = document.getElementById('lamps');
  table.replaceChild(body, table.tBodies[0]);

  const list = document.getElementById('sections');
  list.replaceChildren(...board.sections.map((count) => {
    const item = document.createElement('li');
    let line = count.section === null ? 'Участок не указан' : 'Участок ' + count.section;
    line += ': ' + count.out;
    if (count.late > 0) {
      line += ', задержались ' + count.late;
      item.className = 'late';
    }
    item.textContent = line;
    return item;
  }));
}

function serviceLost() {
  const banner = document.getElementById('banner');
  banner.hidden = false;
  banner.textContent = 'Нет связи со службой табло';
}

// The browser reconnects a stream that broke by itself; the service sends the board anew then.
const events = new EventSource('events');
events.onmessage = (message) => show(JSON.parse(message.data));
events.onerror = serviceLost;
