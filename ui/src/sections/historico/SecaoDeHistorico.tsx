import { useEffect, useState } from "react";

import { useConfirmarPaciente } from "../../kit/accepted_patient";
import { invocar } from "../../bridge/bridge";
import type { ReportHeader } from "../../bridge/types";
import { ATRIBUTO_DO_GUARDADO } from "../../contexts/ProvedorDeGravacao";
import { useAcao, useComando } from "../../kit/command_hooks";
import { rotuloDoTipo, SEM_NOME_DO_PACIENTE } from "../../kit/constants";
import { formatarDataEHora } from "../../kit/dates";
import { useEstadoDaChave } from "../../kit/keyed_state";
import { chaveDoPaciente } from "../../kit/patient_search";
import { mostrarNaPasta } from "../../kit/opener";
import { Aviso } from "../../widgets/Aviso";
import { CampoDoRetorno } from "../../widgets/CampoDoRetorno";
import { usePergunta, type Pergunta } from "../../widgets/DialogoDePergunta";
import { Painel } from "../../widgets/Painel";
import "./historico.css";
import { agruparAchados, diaDoRegistro, diasDasConsultas } from "./history_view";
import { PainelCompararConsultas } from "./PainelCompararConsultas";
import { PainelConsultaDeHoje } from "./PainelConsultaDeHoje";
import { PainelDaFicha } from "./PainelDaFicha";
import { PainelEvolucao } from "./PainelEvolucao";
import { PainelJuntarCadastros } from "./PainelJuntarCadastros";
import { RegistroDoHistorico } from "./RegistroDoHistorico";
import type { Achado, Exportacao, FichaDeAcompanhamento, History, Record as Registro, SerieDaEvolucao } from "./types";
import { abrirDialogoDePasta } from "../../kit/dialog";
import { contar } from "../../kit/numbers";
import { mensagemNaSecao } from "../../kit/patients_folder_reach";

export type PropsDaSecaoDeHistorico = { nome: string; cabecalho: ReportHeader };

export const TITULO_DA_EXPORTACAO = "Onde salvar a cópia do paciente";

// A phone and a message.
interface Contato {
  telefone: string;
  recado: string;
}

// The phone and message fields, the patient they stand for, and that
// patient's stored contact once read (null before), which tells what in the
// fields was typed here.
interface CamposDoContato extends Contato {
  paciente: string;
  guardado: Contato | null;
}

const SEM_CONTATO: Contato = { telefone: "", recado: "" };

// The fields for the patient now typed. Of the previous patient's, only what
// was typed here and not stored stays (the patient-change question decides
// about it); the stored contact shown goes. Each read of the history that
// brings another stored contact (the first read, a merge that brought the
// old folder's phone, a store) shows it in every field not typed in, that is
// every field still holding what was stored before (nothing, at first); a
// field typed in keeps the typing.
function contatoDoPaciente(c: CamposDoContato, paciente: string, guardadoAgora: Contato | null): CamposDoContato {
  const base = c.guardado ?? SEM_CONTATO;
  if (c.paciente !== paciente) {
    return {
      paciente,
      telefone: c.telefone !== base.telefone ? c.telefone : "",
      recado: c.recado !== base.recado ? c.recado : "",
      guardado: null,
    };
  }
  const sabido = c.guardado?.telefone === guardadoAgora?.telefone && c.guardado?.recado === guardadoAgora?.recado;
  if (guardadoAgora === null || sabido) return c;
  return {
    paciente,
    telefone: c.telefone === base.telefone ? guardadoAgora.telefone : c.telefone,
    recado: c.recado === base.recado ? guardadoAgora.recado : c.recado,
    guardado: guardadoAgora,
  };
}

// The question before a record leaves the history: which one, by its kind,
// its date and time and where it came from, and whose history it leaves.
export function perguntaDaRemocao(r: Registro, nome: string): Pergunta {
  return {
    titulo: "Remover do histórico?",
    texto: (
      <>
        <strong>
          {rotuloDoTipo(r.kind)} de {formatarDataEHora(r.measuredAt)}
        </strong>
        {r.source && ` (${r.source})`} sai do histórico de {nome.trim()}.
      </>
    ),
    nota: "Não dá para desfazer: para ter o registro de volta, é preciso guardar o exame de novo.",
    confirmar: "Remover",
  };
}

// `guardado`: the text stored for this patient, once the history is read;
// the patient-change question does not count it as typed.
function CampoDoContato(p: {
  rotulo: string;
  valor: string;
  guardado: string | null;
  dica: string;
  aoMudar: (texto: string) => void;
}) {
  return (
    <label className="campo">
      <span>{p.rotulo}</span>
      <input
        type="text"
        value={p.valor}
        placeholder={p.dica}
        autoComplete="off"
        {...(p.guardado !== null && { [ATRIBUTO_DO_GUARDADO]: p.guardado })}
        onChange={(e) => p.aoMudar(e.target.value)}
      />
    </label>
  );
}

// Everything stored for the patient: today's checklist, the evolution, two
// consultations compared, the follow-up sheet and the records themselves.
// Every answer is this patient's: a new name starts from nothing, and a
// store anywhere reads them all again.
export function SecaoDeHistorico({ nome, cabecalho }: PropsDaSecaoDeHistorico) {
  const [editando, setEditando] = useState<string | null>(null);
  const [nota, setNota] = useState("");
  const [busca, setBusca] = useState("");
  const [colunas, setColunas] = useState(8);
  const { executar, estado } = useAcao();

  const emBranco = nome.trim() === "";
  const paciente = chaveDoPaciente(nome);
  const antesDeRemover = usePergunta(paciente);
  const confirmarPaciente = useConfirmarPaciente(nome);
  const leitura = useComando<History>("ler_historico", { nome }, { pular: emBranco });
  const historico = leitura.dados;
  const evolucao = useComando<SerieDaEvolucao[]>("evolucao", { nome }, { pular: historico === null });
  const series = evolucao.dados ?? [];
  // A failed note or removal, shown under its patient until the history is read again.
  const [erroDaAcao, setErroDaAcao] = useEstadoDaChave<string | null>(paciente, null);
  useEffect(() => setErroDaAcao(null), [historico, setErroDaAcao]);
  const erro = erroDaAcao ?? leitura.erro ?? evolucao.erro;
  const guardado: Contato = { telefone: historico?.contact?.phone ?? "", recado: historico?.contact?.note ?? "" };
  const [campos, setContato] = useState<CamposDoContato>({ paciente, ...SEM_CONTATO, guardado: null });
  const contato = contatoDoPaciente(campos, paciente, historico ? guardado : null);
  if (contato !== campos) setContato(contato);

  const ficha = useComando<FichaDeAcompanhamento>("ficha_de_acompanhamento", { nome, colunas }, { pular: emBranco });
  const buscando = busca.trim().length >= 2;
  const achados = useComando<Achado[]>("buscar_no_historico", { nome, termo: busca }, { pular: !buscando }).dados ?? [];

  const registros = historico?.records ?? [];
  const referencia = historico?.reference ?? null;
  const datas = diasDasConsultas(registros);
  const grupos = agruparAchados(buscando ? achados : []);
  const mostrados = buscando ? registros.filter((r) => grupos.has(r.id)) : registros;

  // What an action stores is read back by every answer of the section.
  // Each goes to the patient whose name stands accepted.
  const guardarComAviso = (mensagem: string, comando: string, argumentos: Record<string, unknown>) =>
    executar(mensagem, async () => {
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      return invocar<History>(comando, { nome: paraQuem, ...argumentos });
    });

  const marcar = (r: Registro) => {
    const dia = diaDoRegistro(r);
    return dia === referencia
      ? guardarComAviso("Referência desmarcada.", "marcar_referencia", { data: null })
      : guardarComAviso("Consulta de referência marcada.", "marcar_referencia", { data: dia });
  };

  // A note or a removal: its failure shows in the record panel.
  const alterar = async (comando: string, argumentos: Record<string, unknown>, depois?: () => void) => {
    const paraQuem = await confirmarPaciente();
    if (paraQuem === null) return;
    invocar<History>(comando, { nome: paraQuem, ...argumentos }).then(depois, (e: unknown) =>
      setErroDaAcao(mensagemNaSecao(e)),
    );
  };
  // Asked first: a removal cannot be undone. The name is settled before the
  // question names the record.
  const remover = async (r: Registro) => {
    const paraQuem = await confirmarPaciente();
    if (paraQuem === null) return;
    if (!(await antesDeRemover.perguntar(perguntaDaRemocao(r, paraQuem)))) return;
    invocar<History>("remover_registro", { nome: paraQuem, id: r.id }).catch((e: unknown) =>
      setErroDaAcao(mensagemNaSecao(e)),
    );
  };
  const salvarNota = () => void alterar("anotar_registro", { id: editando, nota }, () => setEditando(null));

  const exportar = () =>
    executar("", async () => {
      const n = await confirmarPaciente();
      if (n === null) return null;
      const destino = await abrirDialogoDePasta(TITULO_DA_EXPORTACAO);
      if (!destino) return null;
      const { path, files, warning } = await invocar<Exportacao>("exportar_paciente", { nome: n, destino });
      // The copy is made; a file manager that does not open takes nothing from it.
      mostrarNaPasta(path).catch(() => {});
      const feito = `${contar(files, "arquivo", "arquivos")} em ${path}`;
      // A copy that lacks something stays on screen as a warning, never as a passing note.
      if (warning) throw `${feito}; ${warning}`;
      return feito;
    });

  const contatoMudou =
    contato.telefone.trim() !== guardado.telefone || contato.recado.trim() !== guardado.recado;

  return (
    <div className="colunas-empilhadas">
      {!emBranco && <PainelJuntarCadastros nome={nome} />}
      {!emBranco && <PainelConsultaDeHoje nome={nome} />}
      {registros.length > 0 && <PainelEvolucao series={series} />}
      {datas.length >= 2 && <PainelCompararConsultas nome={nome} datas={datas} referencia={referencia} />}
      {ficha.dados && ficha.dados.rows.length > 0 && (
        <PainelDaFicha
          nome={nome}
          cabecalho={cabecalho}
          ficha={ficha.dados}
          emDia={ficha.emDia}
          colunas={colunas}
          aoMudarColunas={setColunas}
        />
      )}
      <Painel
        titulo={emBranco ? "Histórico" : `Consultas de ${nome.trim()}`}
        largo
        acao={
          registros.length > 0 && (
            <div className="acoes">
              <span className="nota">{contar(registros.length, "registro", "registros")}</span>
              <button
                type="button"
                className="secundario"
                title="Copia planilha, resumos, laudos e fotos para a pasta que você escolher."
                onClick={() => void exportar()}
              >
                Exportar tudo…
              </button>
            </div>
          )
        }
      >
        {erro && <p className="avisos">{erro}</p>}
        <Aviso estado={estado} />
        {antesDeRemover.dialogo}
        {registros.length > 0 && (
          <CampoDoRetorno
            rotulo="Reavaliar este paciente a cada"
            meses={historico?.followUpMonths ?? null}
            aoMudar={(meses) => void guardarComAviso("Intervalo de reavaliação guardado.", "definir_retorno", { meses })}
          />
        )}
        {!emBranco && (
          <div className="contato-do-paciente">
            <div className="acoes">
              <CampoDoContato
                rotulo="Telefone"
                valor={contato.telefone}
                guardado={historico ? guardado.telefone : null}
                dica="(11) 98888-7777"
                aoMudar={(telefone) => setContato((c) => ({ ...c, telefone }))}
              />
              <CampoDoContato
                rotulo="Recado"
                valor={contato.recado}
                guardado={historico ? guardado.recado : null}
                dica="falar com a filha, só à tarde…"
                aoMudar={(recado) => setContato((c) => ({ ...c, recado }))}
              />
              {contatoMudou && (
                <button
                  type="button"
                  className="secundario"
                  onClick={() =>
                    void guardarComAviso("Contato guardado.", "definir_contato", {
                      contato: { phone: contato.telefone, note: contato.recado },
                    })
                  }
                >
                  Guardar contato
                </button>
              )}
            </div>
            <p className="nota">
              Só para a folha de quem chamar, na seção Retornos. Não entra em laudo, resumo nem exportação.
            </p>
          </div>
        )}
        {emBranco && <p className="pendente">{SEM_NOME_DO_PACIENTE}</p>}
        {!emBranco && registros.length === 0 && !erro && (
          <p className="pendente">
            Nada guardado ainda. Em cada seção, o botão “Guardar no histórico” salva o exame na pasta deste paciente.
          </p>
        )}
        {registros.length > 0 && (
          <div className="linha-busca">
            <label className="campo">
              <span>Buscar no histórico</span>
              <input
                type="text"
                value={busca}
                placeholder="medida, achado da ficha ou observação"
                autoComplete="off"
                onChange={(e) => setBusca(e.target.value)}
              />
            </label>
            {buscando && (
              <span className="nota">
                {contar(achados.length, "resultado", "resultados")} em {contar(grupos.size, "registro", "registros")}
              </span>
            )}
          </div>
        )}
        <div className="registros">
          {mostrados.map((r) => (
            <RegistroDoHistorico
              key={r.id}
              registro={r}
              daReferencia={diaDoRegistro(r) === referencia}
              editando={editando === r.id}
              nota={nota}
              achados={buscando ? (grupos.get(r.id) ?? []) : null}
              aoMudarNota={setNota}
              aoMarcar={() => void marcar(r)}
              aoAnotar={() => {
                setEditando(r.id);
                setNota(r.note ?? "");
              }}
              aoRemover={() => void remover(r)}
              aoSalvarNota={salvarNota}
              aoCancelarNota={() => setEditando(null)}
            />
          ))}
        </div>
        {buscando && registros.length > 0 && mostrados.length === 0 && (
          <p className="pendente">Nada encontrado para “{busca.trim()}”.</p>
        )}
        {registros.length > 0 && (
          <p className="nota">
            Guardado em <code>historico-quorlane.json</code>, dentro da pasta do paciente.
          </p>
        )}
      </Painel>
    </div>
  );
}
