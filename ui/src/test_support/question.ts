// The question a section asks before storing or removing, as a test sees
// and answers it, and a fixed today for the questions about the day.
import { act, fireEvent } from "@testing-library/react";
import { vi } from "vitest";

// The page's today is `dia` (AAAA-MM-DD); only the date is faked, so React
// and the promises run as they do.
export function fixarHoje(dia: string): void {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(`${dia}T10:00:00`));
}

// The question open on the page: its title, its text, its note and its
// buttons; null when none is open.
export function perguntaAberta(): { titulo: string; texto: string; nota: string; botoes: string[] } | null {
  const d = document.querySelector("[role=alertdialog]");
  if (!d) return null;
  return {
    titulo: d.querySelector("h2")?.textContent ?? "",
    texto: d.querySelector("p")?.textContent ?? "",
    nota: d.querySelector("p.nota")?.textContent ?? "",
    botoes: [...d.querySelectorAll("button")].map((b) => b.textContent ?? ""),
  };
}

// Presses the button of the open question that reads `botao`. The question
// may come a moment after the click that asks it (the patient's name is
// settled first): the promises on their way are let through before looking.
export async function responderPergunta(botao: string): Promise<void> {
  await act(async () => {});
  const d = document.querySelector("[role=alertdialog]");
  if (!d) throw new Error("nenhuma pergunta aberta");
  const b = [...d.querySelectorAll("button")].find((x) => x.textContent === botao);
  if (!b) throw new Error(`a pergunta não tem o botão ${botao}`);
  await act(async () => fireEvent.click(b));
}
