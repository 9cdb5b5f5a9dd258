import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent, type Ref } from "react";

import { invocar } from "../bridge/bridge";
import type { PacienteDaLista } from "../bridge/types";
import { formatarDia } from "../kit/dates";
import { grafiaExistente, sugerirPacientes, textoDoRetorno } from "../kit/patient_search";
import { contar } from "../kit/numbers";
import { ehTab } from "./dialog_keys";
import { rotuloDoIntervalo } from "./CampoDoRetorno";

function Sugestao({
  id,
  paciente,
  marcada,
  escolher,
}: {
  id: string;
  paciente: PacienteDaLista;
  marcada: boolean;
  escolher: () => void;
}) {
  const { records, lastVisit, followUp, problem } = paciente;
  const contagem = records === 0 ? "sem registros" : contar(records, "registro", "registros");
  const retorno = textoDoRetorno(followUp);
  const prazo = followUp.dueOn
    ? `Prazo combinado: ${formatarDia(followUp.dueOn)} (${
        followUp.planReturn ? `${followUp.planReturn}, como na conduta` : `a cada ${rotuloDoIntervalo(followUp.intervalMonths)}`
      })`
    : undefined;
  return (
    <button
      type="button"
      id={id}
      role="option"
      aria-selected={marcada}
      className={marcada ? "marcada" : undefined}
      // Chosen by the arrows and Enter, or a click: Tab never stops here.
      tabIndex={-1}
      ref={(el) => {
        if (marcada) el?.scrollIntoView?.({ block: "nearest" });
      }}
      onClick={escolher}
    >
      <span>{paciente.name}</span>
      {problem ? (
        // A history that was not read says so, not "no records" nor a return.
        <small className="atrasado" title={problem}>
          histórico não lido
        </small>
      ) : (
        <>
          <small>
            {contagem}
            {lastVisit && ` · ${formatarDia(lastVisit)}`}
          </small>
          {retorno && (
            <small className={followUp.status === "overdue" ? "atrasado" : "a-vencer"} title={prazo}>
              {retorno}
            </small>
          )}
        </>
      )}
    </button>
  );
}

// The shell's patient field: the typed name, suggestions from the patients
// folder, and the spelling already in the records. The suggestions open as
// the clinician types or presses ↓, never just because the field has the
// focus (at start their list lies over the section bar, where a click meant
// for a section would pick a patient). ↓ and ↑ mark a suggestion and Enter
// takes the one marked; with none marked, Enter leaves the name as typed.
// Enter, Tab, a patient chosen and the focus leaving the field settle the
// name at once (`aoAssentar`, with the name the field then holds). Tab
// settles the name as typed, whatever list is open or marked: a suggestion
// is taken only by its own keys or a click, and Tab goes on to what follows
// the field, never into the list.
export function CampoDoPaciente({
  nome,
  aoMudar,
  versaoDaPasta,
  campo,
  aoAssentar = () => {},
}: {
  nome: string;
  aoMudar: (nome: string) => void;
  versaoDaPasta: number;
  campo?: Ref<HTMLInputElement>;
  aoAssentar?: (nome: string) => void;
}) {
  const id = useId();
  const bloco = useRef<HTMLDivElement>(null);
  const [pacientes, setPacientes] = useState<PacienteDaLista[]>([]);
  const [aberta, setAberta] = useState(false);
  // The suggestion marked from the keyboard, by its place in the list, for
  // the name it was marked on: a new letter leaves none marked.
  const [marca, setMarca] = useState<{ nome: string; indice: number } | null>(null);

  useEffect(() => {
    let atual = true;
    invocar<PacienteDaLista[]>("listar_pacientes").then(
      (lista) => {
        if (atual && Array.isArray(lista)) setPacientes(lista);
      },
      () => {},
    );
    return () => {
      atual = false;
    };
  }, [versaoDaPasta]);

  useEffect(() => {
    if (!aberta) return;
    const fora = (e: MouseEvent) => {
      if (bloco.current && !bloco.current.contains(e.target as Node)) setAberta(false);
    };
    document.addEventListener("mousedown", fora);
    return () => document.removeEventListener("mousedown", fora);
  }, [aberta]);

  const sugestoes = useMemo(() => sugerirPacientes(pacientes, nome), [pacientes, nome]);
  const grafia = aberta ? null : grafiaExistente(pacientes, nome);
  const mostradas = aberta ? sugestoes : [];
  const marcada = marca !== null && marca.nome === nome && marca.indice < mostradas.length ? marca.indice : null;
  const escolher = (escolhido: string) => {
    aoMudar(escolhido);
    setAberta(false);
    setMarca(null);
    aoAssentar(escolhido);
  };
  const aoTeclar = (e: KeyboardEvent<HTMLInputElement>) => {
    // With a modifier the arrows change section (the window's shortcuts).
    if (e.ctrlKey || e.metaKey || e.altKey || e.nativeEvent.isComposing) return;
    if (e.key === "Escape") {
      setAberta(false);
      setMarca(null);
    } else if (e.key === "ArrowDown") {
      // A closed list opens on its first suggestion.
      if (sugestoes.length === 0) return;
      e.preventDefault();
      setAberta(true);
      setMarca({ nome, indice: marcada === null ? 0 : Math.min(marcada + 1, sugestoes.length - 1) });
    } else if (e.key === "ArrowUp" && marcada !== null) {
      // Above the first, back to the name as typed.
      e.preventDefault();
      setMarca(marcada === 0 ? null : { nome, indice: marcada - 1 });
    } else if (ehTab(e.nativeEvent)) {
      setAberta(false);
      setMarca(null);
      aoAssentar(nome);
    } else if (e.key === "Enter") {
      if (marcada !== null) {
        e.preventDefault();
        escolher(mostradas[marcada].name);
        return;
      }
      setAberta(false);
      setMarca(null);
      aoAssentar(nome);
    }
  };

  return (
    <div
      className="campo nome"
      ref={bloco}
      // The focus gone out of the field and its list (to a question that
      // took it, another field) takes the list along; leaving for anything
      // but a question or the help settles the name.
      onBlur={(e) => {
        const para = e.relatedTarget;
        if (para instanceof Node && bloco.current?.contains(para)) return;
        setAberta(false);
        if (!(para instanceof Element && para.closest("[role=dialog], [role=alertdialog]"))) aoAssentar(nome);
      }}
    >
      <label htmlFor={id}>Paciente</label>
      <input
        id={id}
        ref={campo}
        value={nome}
        placeholder="Nome do paciente"
        autoFocus
        autoComplete="off"
        onChange={(e) => {
          aoMudar(e.target.value);
          setAberta(true);
        }}
        role="combobox"
        aria-autocomplete="list"
        aria-expanded={mostradas.length > 0}
        aria-controls={`${id}-sugestoes`}
        aria-activedescendant={marcada === null ? undefined : `${id}-sugestao-${marcada}`}
        onKeyDown={aoTeclar}
      />
      {mostradas.length > 0 && (
        // A press on the list keeps the caret in the field.
        <div
          className="sugestoes"
          id={`${id}-sugestoes`}
          role="listbox"
          aria-label="Pacientes"
          onMouseDown={(e) => e.preventDefault()}
        >
          {mostradas.map((p, i) => (
            <Sugestao
              key={p.path}
              id={`${id}-sugestao-${i}`}
              paciente={p}
              marcada={i === marcada}
              escolher={() => escolher(p.name)}
            />
          ))}
        </div>
      )}
      {grafia !== null && (
        <button
          type="button"
          className="sugestao-nome"
          title="Usar a grafia que já está no prontuário evita dividir o histórico em dois nomes."
          onClick={() => {
            aoMudar(grafia);
            aoAssentar(grafia);
          }}
        >
          Já existe “{grafia}”. Usar esse nome?
        </button>
      )}
    </div>
  );
}
