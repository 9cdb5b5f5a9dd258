// Days and times as the page exchanges them with the program: local time,
// "AAAA-MM-DD" for days and "AAAA-MM-DDTHH:MM:SS" for moments.

import { agoraDaJanela } from "../bridge/bridge";

const dois = (n: number) => String(n).padStart(2, "0");

const DATA_BR = new Intl.DateTimeFormat("pt-BR", { day: "2-digit", month: "2-digit", year: "numeric" });

// A day read at 12:00 local time, so no time zone moves it to its neighbour.
export function formatarDia(dia: string): string {
  const data = new Date(`${dia}T12:00:00`);
  return Number.isNaN(data.getTime()) ? dia : DATA_BR.format(data);
}

// "2025-03-20T15:00:00" → "20/03/2025 15:00"; a day alone → "20/03/2025".
export function formatarDataEHora(momento: string): string {
  const [dia, hora = ""] = momento.split("T");
  const [h = "", m = ""] = hora.split(":");
  const data = formatarDia(dia);
  return h === "" ? data : `${data} ${h.padStart(2, "0")}:${m.padStart(2, "0")}`;
}

// The local time now; under the end-to-end tests with a fixed clock, the
// program's own fixed time, so what the page stores is stamped as what the
// program stores.
export function agoraLocal(): string {
  const fixo = agoraDaJanela();
  if (fixo !== null) return fixo;
  const d = new Date();
  return (
    `${String(d.getFullYear()).padStart(4, "0")}-${dois(d.getMonth() + 1)}-${dois(d.getDate())}` +
    `T${dois(d.getHours())}:${dois(d.getMinutes())}:${dois(d.getSeconds())}`
  );
}

export function hojeLocal(): string {
  return agoraLocal().slice(0, 10);
}

// Only the form is checked: the program judges the day itself.
export function diaAoMeioDia(texto: string): string | null {
  return /^\d{4}-\d{2}-\d{2}$/.test(texto) ? `${texto}T12:00:00` : null;
}

// Elapsed seconds as MM:SS, or H:MM:SS from one hour on.
export function duracaoEmTexto(segundos: number): string {
  const s = Math.floor(segundos);
  const h = Math.floor(s / 3600);
  const mmss = `${dois(Math.floor((s % 3600) / 60))}:${dois(s % 60)}`;
  return h >= 1 ? `${h}:${mmss}` : mmss;
}

// Whether a day ("AAAA-MM-DD"; a year of more digits is later still) falls
// after `hoje`. Anything that is not such a day is not.
export function depoisDeHoje(dia: string, hoje = hojeLocal()): boolean {
  const [a, b] = [dia, hoje].map((d) => {
    const m = /^(\d{4,})-(\d{2})-(\d{2})$/.exec(d);
    return m ? `${m[1].padStart(8, "0")}${m[2]}${m[3]}` : null;
  });
  return a !== null && b !== null && a > b;
}

const DIAS_DO_MES = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

// The day ("AAAA-MM-DD") plus whole calendar months, the day of the month
// clamped to the last day of a shorter month (31/08 + 6 is 28/02); null for
// a text that is no day or a result past the year 9999.
export function somarMeses(dia: string, meses: number): string | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(dia);
  if (!m) return null;
  const total = Number(m[1]) * 12 + Number(m[2]) - 1 + meses;
  const ano = Math.floor(total / 12);
  const mes = (total % 12) + 1;
  if (ano > 9999) return null;
  const bissexto = (ano % 4 === 0 && ano % 100 !== 0) || ano % 400 === 0;
  const ultimo = mes === 2 && bissexto ? 29 : DIAS_DO_MES[mes - 1];
  return `${String(ano).padStart(4, "0")}-${dois(mes)}-${dois(Math.min(Number(m[3]), ultimo))}`;
}

// The day ("AAAA-MM-DD") plus whole days; null for a text that is no day or
// a result past the year 9999.
export function somarDias(dia: string, dias: number): string | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(dia);
  if (!m) return null;
  const d = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]) + dias));
  const ano = d.getUTCFullYear();
  if (ano > 9999) return null;
  return `${String(ano).padStart(4, "0")}-${dois(d.getUTCMonth() + 1)}-${dois(d.getUTCDate())}`;
}
